// Enumeration names are data: a table of value ranges, looked up by value.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velarin {

struct TNameRange {
  uint32_t First;
  uint32_t Last;
  const char* Name;
};

inline const char* LookupName(std::span<const TNameRange> Table, uint32_t Value, const char* Fallback) {
  for (const TNameRange& range : Table)
    if (Value >= range.First && Value <= range.Last) return range.Name;
  return Fallback;
}

}  // namespace velarin
