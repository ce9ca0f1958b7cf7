#include "analysis/level_limits.h"

namespace velarin {
namespace {

struct TLevelRow {
  uint32_t level_idc;
  uint32_t MaxBR;   // 1000 bits/s units of cpbBrVclFactor
  uint32_t MaxCPB;  // 1000 bits units of cpbBrVclFactor
};

constexpr TLevelRow kLevels[] = {
    {10, 64, 175},        {9, 128, 350},        {11, 192, 500},       {12, 384, 1000},      {13, 768, 2000},
    {20, 2000, 2000},     {21, 4000, 4000},     {22, 4000, 4000},     {30, 10000, 10000},   {31, 14000, 14000},
    {32, 20000, 20000},   {40, 20000, 25000},   {41, 50000, 62500},   {42, 50000, 62500},   {50, 135000, 135000},
    {51, 240000, 240000}, {52, 240000, 240000}, {60, 240000, 240000}, {61, 480000, 480000}, {62, 800000, 800000},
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
    return {true, uint64_t{row.MaxBR} * f.Vcl, uint64_t{row.MaxCPB} * f.Vcl, uint64_t{row.MaxBR} * f.Nal,
            uint64_t{row.MaxCPB} * f.Nal};
  }
  return {false, 0, 0, 0, 0};
}

}  // namespace velarin
