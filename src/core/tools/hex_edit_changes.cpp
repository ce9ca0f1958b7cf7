#include "tools/hex_edit_changes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

#include "io/offset_text.h"
#include "log.h"

namespace velarin {

int64_t THexEditGeometry::ByteOfCell(int32_t Column, int64_t Row) const {
  if (Column < 1 || Column > kHexEditColumns || Row < 1) return -1;
  const int64_t k = kHexEditColumns * (Row - 1) + (Column - 1) - Lead();
  return k >= 0 && k < Size ? k : -1;
}

std::string HexEditColumnCaption(int32_t Column) { return HexByteText(static_cast<uint8_t>(Column - 1)); }

std::string HexEditRowCaption(const THexEditGeometry& Geometry, int64_t Row) {
  return FormatOffset(Geometry.Base() + kHexEditColumns * (Row - 1));
}

std::string HexByteText(uint8_t Value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[Value >> 4], kDigits[Value & 0x0F]};
}

char16_t HexEditCharacter(uint8_t Value) {
  const bool shown = (Value >= 0x20 && Value <= 0x7E) || (Value >= 0xA0 && Value != 0xAD);
  return shown ? static_cast<char16_t>(Value) : u'.';
}

std::u16string HexEditRowText(const THexEditGeometry& Geometry, int64_t Row, const std::vector<int>& CellValues) {
  std::u16string text;
  if (Row == 1) text.assign(static_cast<size_t>(Geometry.Lead()), u' ');
  for (int value : CellValues)
    if (value >= 0) text.push_back(HexEditCharacter(static_cast<uint8_t>(value)));
  return text;
}

std::string CommitHexCellText(const std::string& Text) {
  std::string text;
  for (char c : Text) text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (text.empty() || !std::isxdigit(static_cast<unsigned char>(text[0]))) return "00";
  if (text.size() < 2 || !std::isxdigit(static_cast<unsigned char>(text[1]))) return std::string(1, text[0]) + "0";
  return text.substr(0, 2);
}

uint8_t HexCellValue(const std::string& CommittedText) {
  return static_cast<uint8_t>(std::stoi(CommittedText, nullptr, 16));
}

int THexEditChanges::GetOriginalValue(int32_t Column, int32_t Row) const {
  const int64_t k = FGeometry.ByteOfCell(Column, Row);
  return k >= 0 && k < BytesRead() ? FBuffer[static_cast<size_t>(k)] : -1;
}

int32_t THexEditChanges::GetChangedCellIndex(int32_t Column, int32_t Row) const {
  for (size_t i = 0; i < FChangedCells.size(); ++i)
    if (FChangedCells[i].Column == Column && FChangedCells[i].Row == Row) return static_cast<int32_t>(i);
  return -1;
}

int THexEditChanges::CurrentValue(int32_t Column, int32_t Row) const {
  const int32_t index = GetChangedCellIndex(Column, Row);
  return index >= 0 ? FChangedCells[static_cast<size_t>(index)].Value : GetOriginalValue(Column, Row);
}

bool THexEditChanges::AddChangedCell(int32_t Column, int32_t Row, uint8_t Value) {
  try {
    const int original = GetOriginalValue(Column, Row);
    if (original < 0) return false;
    const int32_t index = GetChangedCellIndex(Column, Row);
    if (index >= 0) {
      if (Value == original)
        FChangedCells.erase(FChangedCells.begin() + index);
      else
        FChangedCells[static_cast<size_t>(index)].Value = Value;
    } else if (Value != original) {
      FChangedCells.push_back({Column, Row, Value});
    }
    return true;
  } catch (const std::exception&) {
    Log("tsv: Error in THexEditForm.AddChangedCell call...");
    return false;
  }
}

bool THexEditChanges::SaveChanges(TReadWriteFile& File) const {
  for (const THexChangedCell& cell : FChangedCells) {
    if (!File.WriteAt(FGeometry.FileOffsetOfCell(cell.Column, cell.Row), &cell.Value, 1)) {
      Log("tsv: Error in THexEditForm.SaveChanges call...");
      return false;
    }
  }
  return true;
}

std::vector<uint8_t> ReadHexEditBytes(const TReadWriteFile& File, const THexEditGeometry& Geometry) {
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(Geometry.Size, 0)));
  const int64_t read = File.ReadAt(Geometry.Offset, bytes.data(), static_cast<int64_t>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max<int64_t>(read, 0)));
  return bytes;
}

}  // namespace velarin
