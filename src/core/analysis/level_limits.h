// The limits of H.264 Table A-1: frame size, macroblock rate and decoded
// picture buffer size for the level checks, bit rate and CPB size for the rate
// and buffer models.
#pragma once

#include <cstdint>

namespace velarin {

struct TLevelLimits {
  bool Known;
  uint64_t MaxBR;   // bits/s of the VCL HRD (MaxBR x cpbBrVclFactor)
  uint64_t MaxCPB;  // bits of the VCL HRD (MaxCPB x cpbBrVclFactor)
  uint64_t MaxBRNal;
  uint64_t MaxCPBNal;
  uint64_t MaxMBPS;    // macroblocks/s
  uint64_t MaxFS;      // macroblocks
  uint64_t MaxDpbMbs;  // macroblocks
};

// level_idc values Table A-1 defines (9 is level 1b of the High profiles).
bool IsKnownLevel(uint32_t level_idc);

// Level 1b is level_idc 9, or 11 with constraint_set3_flag in the profiles
// below High. The factors of Table A-2 (1000/1200, 1250/1500, 3000/3600,
// 4000/4800) follow profile_idc.
TLevelLimits GetLevelLimits(uint32_t profile_idc, uint32_t level_idc, uint32_t constraint_set3_flag);

}  // namespace velarin
