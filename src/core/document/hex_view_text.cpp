#include "document/hex_view_text.h"

#include <algorithm>
#include <cstdio>

#include "io/offset_text.h"

namespace velarin {
namespace {

constexpr int32_t kHexPartChars = 50;
constexpr int32_t kLineStride = kHexLineChars + 1;  // the line break counts as one character

// Control codes, DEL, the C1 range and the soft hyphen show as a full stop.
char ShownChar(uint8_t Byte) {
  const bool dot = Byte < 0x20 || (Byte >= 0x7F && Byte <= 0x9F) || Byte == 0xAD;
  return dot ? '.' : static_cast<char>(Byte);
}

}  // namespace

std::string FormatHexLine(int64_t LineOffset, const uint8_t* Bytes, int32_t Count) {
  Count = std::clamp(Count, 0, kHexLineBytes);
  std::string line = FormatOffset(LineOffset) + "   ";
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int32_t i = 0; i < Count; ++i) {
    line += kDigits[Bytes[i] >> 4];
    line += kDigits[Bytes[i] & 0xF];
    line += ' ';
  }
  line.append(static_cast<size_t>(kHexPartChars - 3 * Count), ' ');
  for (int32_t i = 0; i < Count; ++i) line += ShownChar(Bytes[i]);
  return line;
}

int32_t HexVisibleLines(int32_t ClientHeight) { return std::max(ClientHeight / kHexLinePixels - 1, 1); }

std::vector<THexRange> HexHighlightRanges(int64_t ViewStart, int64_t Shown, int64_t SelStart, int64_t SelLength) {
  std::vector<THexRange> ranges;
  if (SelLength <= 0 || Shown <= 0) return ranges;
  const int64_t selEnd = SelStart + SelLength;
  const int64_t viewEnd = ViewStart + Shown;
  const int64_t from = std::max(SelStart, ViewStart);
  const int64_t to = std::min(selEnd, viewEnd);
  for (int64_t lineStart = from - (from - ViewStart) % kHexLineBytes; lineStart < to; lineStart += kHexLineBytes) {
    const int32_t s = static_cast<int32_t>(std::max(from, lineStart) - lineStart);
    const int32_t e = static_cast<int32_t>(std::min(to, lineStart + kHexLineBytes) - lineStart);
    const int32_t base = static_cast<int32_t>((lineStart - ViewStart) / kHexLineBytes) * kLineStride;
    ranges.push_back({base + kHexColumnBytes + 3 * s, 3 * (e - s) - 1});
    ranges.push_back({base + kHexColumnChars + s, e - s});
  }
  return ranges;
}

int64_t HexMoveOffset(THexMove Move, int64_t Last, int64_t FileSize, int32_t PageLines) {
  const int64_t lastByte = std::max<int64_t>(FileSize - 1, 0);
  const int64_t page = int64_t{kHexLineBytes} * std::max(PageLines, 1);
  Last = std::max<int64_t>(Last, 0);
  switch (Move) {
    case THexMove::LineUp:
      return std::max<int64_t>(Last - kHexLineBytes, 0);
    case THexMove::LineDown:
      return std::min(Last + kHexLineBytes, lastByte);
    case THexMove::PageUp:
      return std::max<int64_t>(Last - page, 0);
    case THexMove::PageDown:
      return std::min(Last + page, lastByte);
    case THexMove::Home:
      return 0;
    case THexMove::End:
      return lastByte;
  }
  return Last;
}

int64_t HexLastPageOffset(int64_t FileSize, int32_t Lines) {
  if (FileSize <= 0) return 0;
  const int64_t lastLine = (FileSize - 1) / kHexLineBytes * kHexLineBytes;
  return std::max<int64_t>(lastLine - int64_t{kHexLineBytes} * (std::max(Lines, 1) - 1), 0);
}

int32_t HexScrollPosition(int64_t Offset, int64_t FileSize) {
  if (FileSize <= 0 || Offset <= 0) return 0;
  // 128-bit product: offsets near the 64-bit limit times 100000 would overflow.
  const auto scaled = static_cast<__int128>(Offset) * kHexScrollRange / FileSize;
  return static_cast<int32_t>(std::min<__int128>(scaled, kHexScrollRange));
}

int64_t HexThumbOffset(int32_t Position, int64_t FileSize) {
  if (FileSize <= 0) return 0;
  const auto scaled = static_cast<__int128>(FileSize) * std::clamp(Position, 0, kHexScrollRange) / kHexScrollRange;
  return std::min(static_cast<int64_t>(scaled), FileSize - 1);
}

bool THexViewText::OpenFile(const std::string& FileName) {
  CloseFile();
  if (!FFile.Open(FileName)) return false;
  FLastRefreshOffset = -1;
  return true;
}

void THexViewText::CloseFile() {
  FFile.Close();
  FText.clear();
  FHighlights.clear();
  FElementRuns.clear();
  MarkElementRanges();
  FShown = 0;
  FLastRefreshOffset = -1;
}

bool THexViewText::Refresh(int64_t Offset, int32_t Lines) {
  if (!FFile.IsOpen()) return false;
  if (Offset < 0) {
    Offset = FLastRefreshOffset;  // a forced redraw where the view stands
    if (Offset < 0) return false;
  } else if (Offset == FLastRefreshOffset) {
    return false;
  }
  if (Offset >= FFile.Size()) return false;
  Lines = std::max(Lines, 1);
  const int64_t start = Offset - Offset % kHexLineBytes;
  std::vector<uint8_t> bytes(static_cast<size_t>(Lines) * kHexLineBytes, 0);
  const int64_t got = std::max<int64_t>(FFile.ReadAt(start, bytes.data(), static_cast<int64_t>(bytes.size())), 0);
  FText.clear();
  for (int64_t at = 0; at < got; at += kHexLineBytes) {
    if (at > 0) FText += '\n';
    FText += FormatHexLine(start + at, bytes.data() + at, static_cast<int32_t>(std::min<int64_t>(got - at, 16)));
  }
  FViewStart = start;
  FShown = got;
  FHighlights = HexHighlightRanges(FViewStart, FShown, FSelectionStartOffset, FSelectionLength);
  MarkElementRanges();
  FLastRefreshOffset = Offset;
  return true;
}

void THexViewText::SetElementMark(int64_t FirstBit, int64_t EndBit, std::vector<int64_t> Dropped) {
  FElementRuns.clear();
  FElementFirstBit = FirstBit;
  FElementEndBit = EndBit;
  if (FirstBit >= 0 && EndBit > FirstBit) {
    const int64_t first = FirstBit / 8;
    const int64_t last = (EndBit - 1) / 8;
    for (int64_t byte = first; byte <= last; ++byte) {
      if (std::binary_search(Dropped.begin(), Dropped.end(), byte)) continue;
      const bool partial = (byte == first && FirstBit % 8 != 0) || (byte == last && EndBit % 8 != 0);
      if (!FElementRuns.empty() && FElementRuns.back().Partial == partial &&
          FElementRuns.back().Start + FElementRuns.back().Length == byte)
        ++FElementRuns.back().Length;
      else
        FElementRuns.push_back({byte, 1, partial});
    }
  }
  MarkElementRanges();
}

void THexViewText::MarkElementRanges() {
  FElementWhole.clear();
  FElementPartial.clear();
  for (const TRun& run : FElementRuns) {
    std::vector<THexRange>& to = run.Partial ? FElementPartial : FElementWhole;
    for (const THexRange& range : HexHighlightRanges(FViewStart, FShown, run.Start, run.Length)) to.push_back(range);
  }
  // The bits of the partial bytes: from the first bit to the byte's end in
  // the first, from the byte's start to the end bit in the last.
  FElementBits.clear();
  for (const TRun& run : FElementRuns) {
    if (!run.Partial) continue;
    for (int64_t byte = run.Start; byte < run.Start + run.Length; ++byte) {
      if (byte < FViewStart || byte >= FViewStart + FShown) continue;
      const int64_t from = std::max(FElementFirstBit, byte * 8) - byte * 8;
      const int64_t to = std::min(FElementEndBit, byte * 8 + 8) - byte * 8;
      const uint8_t mask = static_cast<uint8_t>((0xFF >> from) & (0xFF << (8 - to)));
      const std::vector<THexRange> at = HexHighlightRanges(FViewStart, FShown, byte, 1);
      if (!at.empty()) FElementBits.push_back({at.front().Position, mask});
    }
  }
}

int64_t THexViewText::OffsetAt(int32_t Position) const {
  if (Position < 0) return -1;
  const int64_t line = Position / kLineStride;
  const int32_t column = Position % kLineStride;
  int64_t byte = -1;
  if (column >= kHexColumnBytes && column < kHexColumnBytes + 3 * kHexLineBytes && (column - kHexColumnBytes) % 3 < 2)
    byte = (column - kHexColumnBytes) / 3;
  else if (column >= kHexColumnChars && column < kHexColumnChars + kHexLineBytes)
    byte = column - kHexColumnChars;
  if (byte < 0) return -1;
  const int64_t at = line * kHexLineBytes + byte;
  return at < FShown ? FViewStart + at : -1;
}

void THexViewText::SetSelection(int64_t StartOffset, int64_t Length) {
  FSelectionStartOffset = StartOffset;
  FSelectionLength = std::max<int64_t>(Length, 0);
  FHighlights = HexHighlightRanges(FViewStart, FShown, FSelectionStartOffset, FSelectionLength);
}

}  // namespace velarin
