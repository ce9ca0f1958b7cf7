// What FFmpeg's map cell of a macroblock must show, from our record of it,
// and where in its frame-sized grid the macroblock sits.
//
// Not every character FFmpeg prints is a parse result; these are not compared:
// - the partition of B_Skip and B_Direct_16x16: FFmpeg's direct prediction
//   decides it (16x16 or 8x8), only 'd' and 'D' come from the syntax;
// - the list of B_8x8: FFmpeg's table gives B_8x8 both lists whatever its
//   sub-macroblocks use, so it always shows 'X' (compared as such), and the
//   lists of direct sub-macroblocks come from the direct prediction anyway;
// - the QP of I_PCM: FFmpeg stores 0 (the deblocking's qP), where QPY is the
//   predicted value the next macroblock's QPY,PRED takes.
// FFmpeg's QP is QP'Y: the expected QP is QPY + QpBdOffsetY.
#pragma once

#include <cstdint>
#include <string>

#include "ffmpeg_mb_map.h"
#include "slice_data/macroblock.h"

namespace velarin::test {

struct TExpectedCell {
  TFfmpegMbCell Cell;
  bool Partition = true;  // Cell.Partition is a parse result
  bool Qp = true;         // Cell.Qp is
};

TExpectedCell ExpectedFfmpegCell(const TMacroblock& Mb, int QpBdOffsetY);
bool Matches(const TExpectedCell& Expected, const TFfmpegMbCell& Cell);
// "30>-=" as FFmpeg prints a cell.
std::string CellText(const TFfmpegMbCell& Cell);

// How the macroblocks of a picture lie in the frame.
struct TPictureLayout {
  int32_t WidthInMbs = 0;
  bool Field = false;   // field_pic_flag
  bool Bottom = false;  // bottom_field_flag
  bool Mbaff = false;   // MbaffFrameFlag
};

struct TGridPlace {
  int32_t X = 0;
  int32_t Y = 0;
};
TGridPlace FfmpegGridPlace(const TPictureLayout& Layout, int32_t mb_addr);

}  // namespace velarin::test
