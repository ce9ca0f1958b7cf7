/*
 * Keeps, for each kept type, that type's map records in the order the mapper hands them out.
 * FScanned is the point where the next Update resumes, and Prev answers the nearest earlier record
 * with a binary search.
 */
#include "document/parameter_set_index.h"

#include <algorithm>

#include "index/h264_mapper_thread.h"

namespace velarin {

// Gives each kept type its slot in FUnits; every other type answers -1.
int TParameterSetIndex::Slot(int32_t NALUnitType) {
  switch (NALUnitType) {
    case 7: return 0;
    case 8: return 1;
    case 15: return 2;
    case 20: return 3;
    default: return -1;
  }
}

bool TParameterSetIndex::Indexes(int32_t NALUnitType) { return Slot(NALUnitType) >= 0; }

void TParameterSetIndex::Update(const TH264MapperThread& Mapper, uint64_t Generation) {
  if (Generation != FGeneration) {
    Clear();
    FGeneration = Generation;
  }
  const int64_t count = Mapper.MapCount();
  TH264Map map;
  // A record that cannot be read stops the scan with FScanned left on it, so the next Update
  // retries from there.
  for (; FScanned < count; ++FScanned) {
    if (!Mapper.MapRecord(FScanned, map)) break;
    if (const int slot = Slot(map.NALUnitType); slot >= 0) FUnits[static_cast<size_t>(slot)].push_back(map);
  }
}

void TParameterSetIndex::Clear() {
  for (auto& units : FUnits) units.clear();
  FScanned = 0;
}

bool TParameterSetIndex::Prev(int32_t NALUnitType, int64_t Offset, bool IncludeEnd, TH264Map& Found) const {
  const int slot = Slot(NALUnitType);
  if (slot < 0) return false;
  const auto& units = FUnits[static_cast<size_t>(slot)];
  // Needs each slot sorted by ascending Offset. With records at 100 and 500 and Offset 500,
  // IncludeEnd finds 500 and otherwise 100; Offset 50 finds nothing.
  const auto bound = IncludeEnd ? std::upper_bound(units.begin(), units.end(), Offset,
                                                   [](int64_t o, const TH264Map& m) { return o < m.Offset; })
                                : std::lower_bound(units.begin(), units.end(), Offset,
                                                   [](const TH264Map& m, int64_t o) { return m.Offset < o; });
  if (bound == units.begin()) return false;
  Found = *(bound - 1);
  return true;
}

}  // namespace velarin
