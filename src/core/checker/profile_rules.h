// What each profile of Annex A allows, for the parameter-set and slice checks.
#pragma once

#include <cstdint>

namespace velarin {

struct TProfileRules {
  uint32_t profile_idc;
  const char* Name;
  const char* Clause;
  uint32_t MaxChromaFormat;
  uint32_t MaxBitDepthMinus8;
  bool Interlace;      // frame_mbs_only_flag may be 0
  bool Direct8x8Free;  // direct_8x8_inference_flag may be 0
  bool BSlices;
  bool Cabac;
  bool SliceGroups;
  bool Partitions;       // slice data partitions (types 2 to 4)
  bool SwitchingSlices;  // SP and SI
  bool WeightedPrediction;
  bool RedundantPictures;
  bool Transform8x8;
  bool IntraOnly;
};

// The rules of the profile the SPS names, with the narrowing of the
// Constrained Baseline profile (66 with constraint_set1_flag); null for
// profiles without a table row (the scalable and multiview ones).
const TProfileRules* FindProfileRules(uint32_t profile_idc, uint32_t constraint_set1_flag);
// Clause of the level limits for the profile: A.3.1 or A.3.2.
const char* LevelLimitsClause(uint32_t profile_idc);

}  // namespace velarin
