// FFmpeg's per-macroblock maps of a stream: "ffmpeg -debug mb_type+qp" logs,
// for every picture its H.264 decoder outputs, one line per macroblock row
// with a cell of five characters per macroblock: the QP as "%2d", the type,
// the partition and '=' for a field macroblock.
//
// Layout, as FFmpeg's decoder stores its macroblocks:
// - Maps come in output order, one per output frame: a complementary field
//   pair shares one map. The grid is always the frame's, PicWidthInMbs wide
//   and FrameHeightInMbs high.
// - A field picture's row r is the frame's row 2r (top field) or 2r + 1
//   (bottom field); every cell of a field picture is marked '='.
// - In an MBAFF frame the pair's top macroblock is on the even row and its
//   bottom one on the odd row below, frame and field pairs alike; the cells of
//   a field pair are marked '='.
// - The QP is FFmpeg's qscale: QP'Y (QPY + QpBdOffsetY), 0 for I_PCM.
// - The probing decoder (avformat's stream info) prints maps of its own
//   first, under another context address: only the maps of the decoder that
//   prints the last one are kept.
#pragma once

#include <string>
#include <vector>

namespace velarin::test {

struct TFfmpegMbCell {
  int Qp = 0;
  // 'P' I_PCM, 'i' intra NxN, 'I' intra 16x16, 'S' P skip, 'd' B skip,
  // 'D' B_Direct_16x16, '>' list 0 only, '<' list 1 only, 'X' both.
  char Type = ' ';
  char Partition = ' ';  // '+' 8x8, '-' 16x8, '|' 8x16, ' ' 16x16 or intra
  bool Field = false;
};

struct TFfmpegMbMap {
  char PictureType = '?';  // of "New frame, type: X"
  int Width = 0;           // in macroblocks
  int Height = 0;
  std::vector<TFfmpegMbCell> Cells;  // row by row
  const TFfmpegMbCell& At(int X, int Y) const { return Cells[static_cast<size_t>(Y * Width + X)]; }
};

// The maps of Log (FFmpeg's standard error); Error says why a line that
// began a row or a map could not be read ("" when all were read).
std::vector<TFfmpegMbMap> ParseFfmpegMbMaps(const std::string& Log, std::string& Error);

// Runs ffmpeg on Stream and reads its maps; false with Error when ffmpeg
// failed or its log could not be read.
bool FfmpegMbMaps(const std::string& Stream, std::vector<TFfmpegMbMap>& Maps, std::string& Error);

}  // namespace velarin::test
