// The items of the "Search" menu, in menu order: each finds the next NAL unit
// of one type.
#pragma once

#include <array>
#include <cstdint>

namespace velarin {

struct TSearchMenuItem {
  const char* Caption;
  const char* Name;  // the action's object name
  int32_t NALUnitType;
};

extern const std::array<TSearchMenuItem, 17> kSearchMenuItems;

}  // namespace velarin
