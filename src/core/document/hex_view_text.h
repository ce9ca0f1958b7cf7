// The hex dump of the bottom panel: one line per 16 bytes ("0x" and the line's
// offset in 16 digits, three blanks, the bytes in hexadecimal padded to 50
// characters, one character per byte), only the lines that fit, and the
// highlighted byte range as character ranges of that text. The text is Latin-1,
// one byte per character, so positions in it are character positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/read_only_file.h"

namespace velarin {

constexpr int32_t kHexLineBytes = 16;
constexpr int32_t kHexLineChars = 87;  // a full line without its line break
constexpr int32_t kHexColumnBytes = 21;
constexpr int32_t kHexColumnChars = 71;
constexpr int32_t kHexLinePixels = 16;
constexpr int32_t kHexScrollRange = 100000;

// One line of the dump for Count (1..16) bytes at LineOffset.
std::string FormatHexLine(int64_t LineOffset, const uint8_t* Bytes, int32_t Count);
// Lines shown for a text area ClientHeight pixels high: one less than fit, at least 1.
int32_t HexVisibleLines(int32_t ClientHeight);

struct THexRange {
  int32_t Position;  // character position in the text
  int32_t Length;
  bool operator==(const THexRange&) const = default;
};
// A byte shown that an element takes only some bits of: the character
// position of its two hex digits and those bits, the most significant bit
// of the byte as 0x80.
struct THexBits {
  int32_t Position;
  uint8_t Mask;
  bool operator==(const THexBits&) const = default;
};
// The character ranges (hexadecimal part without the trailing blank, then the
// characters, line by line) of the bytes of [SelStart, SelStart + SelLength)
// that lie in the Shown bytes from ViewStart.
std::vector<THexRange> HexHighlightRanges(int64_t ViewStart, int64_t Shown, int64_t SelStart, int64_t SelLength);

enum class THexMove { LineUp, LineDown, PageUp, PageDown, Home, End };
// The offset a key or scroll action moves to from Last; a page is PageLines lines.
int64_t HexMoveOffset(THexMove Move, int64_t Last, int64_t FileSize, int32_t PageLines);
// Where End shows the file from: the last Lines lines, a full view of them.
int64_t HexLastPageOffset(int64_t FileSize, int32_t Lines);
// Scroll-bar position 0..100000 for an offset, and the offset of a thumb position.
int32_t HexScrollPosition(int64_t Offset, int64_t FileSize);
int64_t HexThumbOffset(int32_t Position, int64_t FileSize);

// The file behind the view and what it shows; reads only the visible lines.
class THexViewText {
 public:
  // Opens the file; the caller then shows offset 0 with Refresh.
  bool OpenFile(const std::string& FileName);
  void CloseFile();
  bool IsOpen() const { return FFile.IsOpen(); }
  int64_t FileSize() const { return FFile.IsOpen() ? FFile.Size() : 0; }

  // Formats Lines lines from the line holding Offset; Offset -1 redraws at the
  // last offset. False (nothing changes) without a file, at or beyond the end
  // of the file, or when Offset is the one shown already.
  bool Refresh(int64_t Offset, int32_t Lines);
  void SetSelection(int64_t StartOffset, int64_t Length);
  void ClearSelection() { SetSelection(0, 0); }
  // Marks the bytes of an element's bits [FirstBit, EndBit): the bytes it
  // fills whole, and apart the first and last when it takes only some of
  // their bits; the emulation-prevention bytes Dropped inside it are not its own.
  void SetElementMark(int64_t FirstBit, int64_t EndBit, std::vector<int64_t> Dropped = {});
  void ClearElementMark() { SetElementMark(-1, -1); }
  // The file offset of the byte whose hex digits or character lie at
  // character Position of the text; -1 for a position on no byte.
  int64_t OffsetAt(int32_t Position) const;
  bool Shows(int64_t Offset) const { return Offset >= FViewStart && Offset < FViewStart + FShown; }

  const std::string& Text() const { return FText; }
  const std::vector<THexRange>& Highlights() const { return FHighlights; }
  const std::vector<THexRange>& ElementWhole() const { return FElementWhole; }
  const std::vector<THexRange>& ElementPartial() const { return FElementPartial; }
  // The element's partial bytes in view, for a ruler of their bits.
  const std::vector<THexBits>& ElementBits() const { return FElementBits; }
  int64_t LastRefreshOffset() const { return FLastRefreshOffset; }
  int64_t SelectionStart() const { return FSelectionStartOffset; }
  int64_t SelectionLength() const { return FSelectionLength; }

 private:
  TReadOnlyFile FFile;
  int64_t FLastRefreshOffset = -1;
  int64_t FSelectionStartOffset = 0;
  int64_t FSelectionLength = 0;
  int64_t FViewStart = 0;
  int64_t FShown = 0;
  std::string FText;
  std::vector<THexRange> FHighlights;
  // The element's bytes as runs, each whole or partly its.
  struct TRun {
    int64_t Start, Length;
    bool Partial;
  };
  std::vector<TRun> FElementRuns;
  std::vector<THexRange> FElementWhole, FElementPartial;
  std::vector<THexBits> FElementBits;
  int64_t FElementFirstBit = -1, FElementEndBit = -1;
  void MarkElementRanges();
};

}  // namespace velarin
