// Range checks as tables: one row per syntax element with its value and the
// bounds its semantics give.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "checker/check_context.h"

namespace velarin {

struct TValueRange {
  const char* Name;
  int64_t Value;
  int64_t Min;
  int64_t Max;
};

// Reports each value outside its bounds as an Error of Group citing Clause.
void CheckRanges(TCheckContext& Context, TCheckGroup Group, const char* Clause,
                 std::initializer_list<TValueRange> Ranges);

}  // namespace velarin
