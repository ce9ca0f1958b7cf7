// The model behind the byte editor of one access unit: where each byte sits
// in a grid of 16 columns, the texts of the grid, the rules that turn typed
// text into a byte, the list of changed bytes and the in-place save that
// writes exactly those bytes. Grid rows and columns count from 1, as the
// grid's fixed first row and column take index 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/read_write_file.h"

namespace velarin {

constexpr int32_t kHexEditColumns = 16;
constexpr int32_t kHexEditTextColumn = 17;  // the characters of the row

struct THexEditGeometry {
  int64_t Offset = 0;  // file offset of the first byte edited
  int64_t Size = 0;    // bytes edited

  // Position of the first byte within its 16-byte line.
  int32_t Lead() const { return static_cast<int32_t>(Offset % kHexEditColumns); }
  int64_t Base() const { return Offset - Lead(); }
  int64_t RowCount() const { return (Lead() + Size + kHexEditColumns - 1) / kHexEditColumns; }
  int64_t RowOfByte(int64_t k) const { return (Lead() + k) / kHexEditColumns + 1; }
  int32_t ColumnOfByte(int64_t k) const { return static_cast<int32_t>((Lead() + k) % kHexEditColumns) + 1; }
  // Index of the byte in the cell (column 1..16, row from 1), or -1 for a cell
  // before the first or after the last byte.
  int64_t ByteOfCell(int32_t Column, int64_t Row) const;
  int64_t FileOffsetOfCell(int32_t Column, int64_t Row) const {
    return Base() + kHexEditColumns * (Row - 1) + (Column - 1);
  }
};

// "00" to "0F": the header of columns 1 to 16.
std::string HexEditColumnCaption(int32_t Column);
// "0x" and the row's first file offset as 16 upper-case hexadecimal digits.
std::string HexEditRowCaption(const THexEditGeometry& Geometry, int64_t Row);
// Two upper-case hexadecimal digits.
std::string HexByteText(uint8_t Value);
// The character shown for a byte (Latin-1 code point): 0x20-0x7E and
// 0xA0-0xFF except 0xAD stand for themselves, every other value for '.'.
char16_t HexEditCharacter(uint8_t Value);
// The character column of a row from the values of its byte cells (absent
// cells skipped); row 1 starts with one blank per empty leading cell.
std::u16string HexEditRowText(const THexEditGeometry& Geometry, int64_t Row, const std::vector<int>& CellValues);

// The committed form of a typed cell text: upper case; a first character that
// is no hexadecimal digit gives "00", a second one that is none gives the first
// followed by "0"; an empty text gives "00".
std::string CommitHexCellText(const std::string& Text);
// The byte value of a committed text.
uint8_t HexCellValue(const std::string& CommittedText);

struct THexChangedCell {
  int32_t Column;
  int32_t Row;
  uint8_t Value;
};

class THexEditChanges {
 public:
  // Original holds the bytes as read from the file (Original.size() of them).
  THexEditChanges(THexEditGeometry Geometry, std::vector<uint8_t> Original)
      : FGeometry(Geometry), FBuffer(std::move(Original)) {}

  // Records Value for the cell: a value equal to the original drops the
  // cell's record, any other adds or updates it. False for a cell that holds
  // no byte read.
  bool AddChangedCell(int32_t Column, int32_t Row, uint8_t Value);
  int32_t GetChangedCellIndex(int32_t Column, int32_t Row) const;
  // The byte read for the cell, -1 when it holds none.
  int GetOriginalValue(int32_t Column, int32_t Row) const;
  // The value shown in the cell: its change, else its original, else -1.
  int CurrentValue(int32_t Column, int32_t Row) const;

  const std::vector<THexChangedCell>& Changes() const { return FChangedCells; }
  const THexEditGeometry& Geometry() const { return FGeometry; }
  int64_t BytesRead() const { return static_cast<int64_t>(FBuffer.size()); }

  // Writes each changed byte at its offset, in list order; stops at the first
  // failure (bytes written before it stay written) and logs it.
  bool SaveChanges(TReadWriteFile& File) const;

 private:
  THexEditGeometry FGeometry;
  std::vector<uint8_t> FBuffer;
  std::vector<THexChangedCell> FChangedCells;
};

// Reads the bytes to edit (fewer when the file ends early).
std::vector<uint8_t> ReadHexEditBytes(const TReadWriteFile& File, const THexEditGeometry& Geometry);

}  // namespace velarin
