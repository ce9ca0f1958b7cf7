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

}  // namespace velarin
