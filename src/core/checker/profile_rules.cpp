#include "checker/profile_rules.h"

namespace velarin {
namespace {

// profile, name, clause, chroma, depth, interlace, direct8x8 free, B, CABAC,
// slice groups, partitions, SP/SI, weighted, redundant, 8x8 transform, intra only.
constexpr TProfileRules kProfiles[] = {
    {66, "Baseline", "A.2.1", 1, 0, false, true, false, false, true, false, false, false, true, false, false},
    {77, "Main", "A.2.2", 1, 0, true, true, true, true, false, false, false, true, false, false, false},
    {88, "Extended", "A.2.3", 1, 0, true, false, true, false, true, true, true, true, true, false, false},
    {100, "High", "A.2.4", 1, 0, true, true, true, true, false, false, false, true, false, true, false},
    {110, "High 10", "A.2.5", 1, 2, true, true, true, true, false, false, false, true, false, true, false},
    {122, "High 4:2:2", "A.2.6", 2, 2, true, true, true, true, false, false, false, true, false, true, false},
    {244, "High 4:4:4 Predictive", "A.2.7", 3, 6, true, true, true, true, false, false, false, true, false, true,
     false},
    {44, "CAVLC 4:4:4 Intra", "A.2.11", 3, 6, true, true, false, false, false, false, false, false, false, true, true},
};

constexpr TProfileRules kConstrainedBaseline = {
    66,   "Constrained Baseline", "A.2.1.1", 1, 0, false, true, false, false, false, false, false, false, false, false,
    false};

}  // namespace

const TProfileRules* FindProfileRules(uint32_t profile_idc, uint32_t constraint_set1_flag) {
  if (profile_idc == 66 && constraint_set1_flag != 0) return &kConstrainedBaseline;
  for (const TProfileRules& rules : kProfiles)
    if (rules.profile_idc == profile_idc) return &rules;
  return nullptr;
}

const char* LevelLimitsClause(uint32_t profile_idc) {
  return profile_idc == 66 || profile_idc == 77 || profile_idc == 88 ? "A.3.1" : "A.3.2";
}

}  // namespace velarin
