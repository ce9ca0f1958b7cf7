// Where the parameter sets and coded slice extensions of the indexed part of a
// stream lie. They are few, so the nearest one of a type before an offset is a
// binary search here instead of a walk back over every unit of the map.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "index/h264_map.h"

namespace velarin {

class TH264MapperThread;

class TParameterSetIndex {
 public:
  // Types kept: SPS, PPS, subset SPS and coded slice extensions.
  static bool Indexes(int32_t NALUnitType);

  // Takes in the records the indexer appended since the last call; a new
  // document generation starts the index afresh.
  void Update(const TH264MapperThread& Mapper, uint64_t Generation);
  void Clear();
  // The nearest kept unit of NALUnitType that begins before Offset (at Offset
  // too with IncludeEnd), among the records taken in so far.
  bool Prev(int32_t NALUnitType, int64_t Offset, bool IncludeEnd, TH264Map& Found) const;
  // Records taken in so far.
  int64_t Scanned() const { return FScanned; }

 private:
  static int Slot(int32_t NALUnitType);
  std::array<std::vector<TH264Map>, 4> FUnits;
  int64_t FScanned = 0;
  uint64_t FGeneration = 0;
};

}  // namespace velarin
