/*
 * Checks each table row against its inclusive bounds and reports every row outside them.
 */
#include "checker/value_range.h"

#include <string>

namespace velarin {

void CheckRanges(TCheckContext& Context, TCheckGroup Group, const char* Clause,
                 std::initializer_list<TValueRange> Ranges) {
  for (const TValueRange& r : Ranges) {
    // A value equal to Min or Max passes.
    if (r.Value >= r.Min && r.Value <= r.Max) continue;
    Context.Report(Group, TCheckType::Error, Clause,
                   std::string(r.Name) + " is " + std::to_string(r.Value) + ", outside " + std::to_string(r.Min) +
                       ".." + std::to_string(r.Max));
  }
}

}  // namespace velarin
