#include "document/status_text.h"

#include <cinttypes>
#include <cstdio>

#include "index/h264_mapper_thread.h"
#include "io/offset_text.h"

namespace velarin {
namespace {

std::string Grouped(int64_t Value) {
  std::string digits = std::to_string(Value < 0 ? -Value : Value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return Value < 0 ? "-" + digits : digits;
}

}  // namespace

std::string FileSizeText(int64_t FileSize) { return Grouped(FileSize) + " bytes"; }

std::string IndexStatusText(int64_t Units, std::optional<int64_t> Frames, std::optional<int64_t> GOPs, bool Indexing,
                            int64_t IndexedBytes, int64_t FileSize) {
  std::string text = Grouped(Units) + (Units == 1 ? " unit" : " units");
  if (Frames) text += ", " + Grouped(*Frames) + (*Frames == 1 ? " frame" : " frames");
  if (GOPs) text += ", " + Grouped(*GOPs) + (*GOPs == 1 ? " GOP" : " GOPs");
  if (Indexing) {
    const int64_t percent =
        FileSize > 0 ? static_cast<int64_t>(static_cast<__int128>(IndexedBytes) * 100 / FileSize) : 0;
    text += ", indexing " + std::to_string(percent < 0 ? 0 : percent > 100 ? 100 : percent) + " %";
  }
  return text;
}

std::string SelectionStatusText(int64_t Offset, std::optional<int64_t> Index) {
  std::string text = Index ? "Unit " + Grouped(*Index) + " at " : std::string("Unit at ");
  AppendOffset(text, Offset);
  return text;
}

std::optional<int64_t> UnitIndexAt(const TH264MapperThread& Mapper, int64_t Offset) {
  // The map is in file order: a binary search over its records.
  int64_t low = 0;
  int64_t high = Mapper.MapCount();
  while (low < high) {
    const int64_t middle = low + (high - low) / 2;
    TH264Map unit{};
    if (!Mapper.MapRecord(middle, unit)) return std::nullopt;
    if (unit.Offset < Offset)
      low = middle + 1;
    else
      high = middle;
  }
  TH264Map unit{};
  if (low < Mapper.MapCount() && Mapper.MapRecord(low, unit) && unit.Offset == Offset) return low;
  return std::nullopt;
}

namespace {
std::string BitsOfByte(int64_t Byte, int First, int Last) {
  const std::string bits = First == Last ? "bit " + std::to_string(First)
                                         : "bits " + std::to_string(First) + "\u2013" + std::to_string(Last);
  return bits + " of " + FormatOffset(Byte);
}
}  // namespace

std::string BitSpanText(int64_t FirstBit, int64_t EndBit) {
  if (FirstBit < 0) return {};
  const int64_t first = FirstBit / 8;
  if (EndBit <= FirstBit) return "no bits, at " + BitsOfByte(first, FirstBit % 8, FirstBit % 8);
  const int64_t last = (EndBit - 1) / 8;
  const int firstBit = static_cast<int>(FirstBit % 8);
  const int lastBit = static_cast<int>((EndBit - 1) % 8);
  if (first == last) return BitsOfByte(first, firstBit, lastBit);
  return BitsOfByte(first, firstBit, 7) + " to " + BitsOfByte(last, 0, lastBit);
}

std::string ElementPlaceText(std::string_view Name, const TBitPlace& Place) {
  std::string text = std::string(Name) + ": " + BitSpanText(Place.FirstBit, Place.EndBit) + ", " +
                     std::to_string(Place.Bits) + (Place.Bits == 1 ? " bit" : " bits");
  if (Place.Code == TElementCode::Cabac) text += " that the arithmetic decoder consumed while decoding it";
  return text;
}

std::string PreventionByteText(int64_t Offset) {
  return FormatOffset(Offset) + ": an emulation-prevention byte, the 03 put after 00 00; no element's bits";
}

std::string NoElementText(int64_t Offset) { return FormatOffset(Offset) + ": no element of the tree holds this byte"; }

}  // namespace velarin
