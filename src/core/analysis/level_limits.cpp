#include "analysis/level_limits.h"

namespace velarin {
namespace {

struct TLevelRow {
  uint32_t level_idc;
  uint32_t MaxMBPS;
  uint32_t MaxFS;
  uint32_t MaxDpbMbs;
  uint32_t MaxBR;   // 1000 bits/s units of cpbBrVclFactor
  uint32_t MaxCPB;  // 1000 bits units of cpbBrVclFactor
};

constexpr TLevelRow kLevels[] = {
    {10, 1485, 99, 396, 64, 175},
    {9, 1485, 99, 396, 128, 350},
    {11, 3000, 396, 900, 192, 500},
    {12, 6000, 396, 2376, 384, 1000},
    {13, 11880, 396, 2376, 768, 2000},
    {20, 11880, 396, 2376, 2000, 2000},
    {21, 19800, 792, 4752, 4000, 4000},
    {22, 20250, 1620, 8100, 4000, 4000},
    {30, 40500, 1620, 8100, 10000, 10000},
    {31, 108000, 3600, 18000, 14000, 14000},
    {32, 216000, 5120, 20480, 20000, 20000},
    {40, 245760, 8192, 32768, 20000, 25000},
    {41, 245760, 8192, 32768, 50000, 62500},
    {42, 522240, 8704, 34816, 50000, 62500},
    {50, 589824, 22080, 110400, 135000, 135000},
    {51, 983040, 36864, 184320, 240000, 240000},
    {52, 2073600, 36864, 184320, 240000, 240000},
    {60, 4177920, 139264, 696320, 240000, 240000},
    {61, 8355840, 139264, 696320, 480000, 480000},
    {62, 16711680, 139264, 696320, 800000, 800000},
};

struct TFactors {
  uint32_t Vcl, Nal;
};

TFactors FactorsOf(uint32_t profile_idc) {
  switch (profile_idc) {
    case 100:
      return {1250, 1500};
    case 110:
      return {3000, 3600};
    case 122:
    case 244:
    case 44:
      return {4000, 4800};
    default:
      return {1000, 1200};
  }
}

bool HighProfile(uint32_t profile_idc) {
  return profile_idc == 100 || profile_idc == 110 || profile_idc == 122 || profile_idc == 244 || profile_idc == 44;
}

}  // namespace

TLevelLimits GetLevelLimits(uint32_t profile_idc, uint32_t level_idc, uint32_t constraint_set3_flag) {
  if (level_idc == 11 && constraint_set3_flag != 0 && !HighProfile(profile_idc)) level_idc = 9;
  for (const TLevelRow& row : kLevels) {
    if (row.level_idc != level_idc) continue;
    const TFactors f = FactorsOf(profile_idc);
    return {true,
            uint64_t{row.MaxBR} * f.Vcl,
            uint64_t{row.MaxCPB} * f.Vcl,
            uint64_t{row.MaxBR} * f.Nal,
            uint64_t{row.MaxCPB} * f.Nal,
            row.MaxMBPS,
            row.MaxFS,
            row.MaxDpbMbs};
  }
  return {false, 0, 0, 0, 0, 0, 0, 0};
}

bool IsKnownLevel(uint32_t level_idc) {
  for (const TLevelRow& row : kLevels)
    if (row.level_idc == level_idc) return true;
  return false;
}

}  // namespace velarin
