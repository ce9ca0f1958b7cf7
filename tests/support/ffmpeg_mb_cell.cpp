/*
 * Works out the cell FFmpeg's debug map should print for one parsed macroblock, and where that
 * macroblock sits in FFmpeg's frame-sized grid. ExpectedFfmpegCell builds the expected cell, along
 * with flags for the characters that are not parse results. Matches compares that expectation with
 * a cell read from the log and skips whatever the flags exclude. CellText renders a cell the way
 * FFmpeg prints it, for failure messages.
 */
#include "ffmpeg_mb_cell.h"

#include <cstdio>

namespace velarin::test {
namespace {

// FFmpeg's list character of the lists used, bit 0 list 0 and bit 1 list 1.
constexpr char kListChars[] = {' ', '>', '<', 'X'};

// Returns a bitmask of the lists a prediction mode uses: 1 for list 0, 2 for list 1, 3 for both,
// and 0 for any other mode. The result indexes kListChars directly.
int ListsOf(TPredMode Mode) {
  switch (Mode) {
    case TPredMode::Pred_L0:
      return 1;
    case TPredMode::Pred_L1:
      return 2;
    case TPredMode::BiPred:
      return 3;
    default:
      return 0;
  }
}

// Four partitions give '+'. Two partitions give '-' when they are 16 wide (16x8) and '|' otherwise
// (8x16). Every other case gives ' '.
char PartitionChar(const TMbTypeInfo& Info) {
  if (Info.NumMbPart == 4) return '+';
  if (Info.NumMbPart == 2) return Info.PartWidth == 16 ? '-' : '|';
  return ' ';
}

}  // namespace

TExpectedCell ExpectedFfmpegCell(const TMacroblock& Mb, int QpBdOffsetY) {
  TExpectedCell e;
  const TMbType t = Mb.mb_type;
  const TMbTypeInfo& info = MbTypeInfo(t);
  // FFmpeg prints QP'Y. For example, QPY 30 with a QpBdOffsetY of 12 (10 bits) is expected as 42.
  e.Cell.Qp = Mb.QPY + QpBdOffsetY;
  e.Cell.Field = Mb.field;
  e.Cell.Partition = PartitionChar(info);
  if (t == TMbType::I_PCM) {
    e.Cell.Type = 'P';
    e.Qp = false;
  } else if (t == TMbType::I_NxN || t == TMbType::SI) {
    // FFmpeg reads an SI macroblock as intra NxN.
    e.Cell.Type = 'i';
  } else if (IsIntra16x16(t)) {
    e.Cell.Type = 'I';
  } else if (t == TMbType::P_Skip) {
    e.Cell.Type = 'S';
  } else if (t == TMbType::B_Skip || t == TMbType::B_Direct_16x16) {
    e.Cell.Type = t == TMbType::B_Skip ? 'd' : 'D';
    e.Partition = false;
  } else if (t == TMbType::B_8x8) {
    e.Cell.Type = 'X';
  } else if (t == TMbType::P_8x8 || t == TMbType::P_8x8ref0) {
    e.Cell.Type = '>';
  } else {
    // Takes the union of the lists of the first partition and, only for types with two or more
    // partitions, the second. For example, L0 then L1 gives 1 | 2 = 3, which is 'X'. A single L1
    // partition gives 2, which is '<'.
    e.Cell.Type = kListChars[ListsOf(info.Pred[0]) | (info.NumMbPart > 1 ? ListsOf(info.Pred[1]) : 0)];
  }
  return e;
}

// Type and field are always compared. Partition and QP are compared only when the expectation
// marks them as parse results.
bool Matches(const TExpectedCell& Expected, const TFfmpegMbCell& Cell) {
  return Expected.Cell.Type == Cell.Type && Expected.Cell.Field == Cell.Field &&
         (!Expected.Partition || Expected.Cell.Partition == Cell.Partition) &&
         (!Expected.Qp || Expected.Cell.Qp == Cell.Qp);
}

std::string CellText(const TFfmpegMbCell& Cell) {
  char text[16];
  // Qp 30, type '>', partition '-' and a field macroblock give "30>-=".
  std::snprintf(text, sizeof text, "%2d%c%c%c", Cell.Qp, Cell.Type, Cell.Partition, Cell.Field ? '=' : ' ');
  return text;
}

// In MBAFF, addresses come in pairs: the pair index gives the column and the pair row, with the
// top macroblock on the even row and the bottom on the odd row. For example, width 22 and mb_addr
// 45 give pair 22, so X 0, Y 3. In a field picture, row r goes to frame row 2r, or 2r + 1 for the
// bottom field.
TGridPlace FfmpegGridPlace(const TPictureLayout& Layout, int32_t mb_addr) {
  const int32_t w = Layout.WidthInMbs;
  if (Layout.Mbaff) return {(mb_addr / 2) % w, 2 * (mb_addr / 2 / w) + mb_addr % 2};
  if (Layout.Field) return {mb_addr % w, 2 * (mb_addr / w) + (Layout.Bottom ? 1 : 0)};
  return {mb_addr % w, mb_addr / w};
}

}  // namespace velarin::test
