// How much of a unit the parsers read: parameter sets and SEI whole up to
// these sizes; a slice header nearly always fits the first KiB, and only one
// that runs past it (long memory management or weight tables) is read again,
// up to 64 KiB.
#pragma once

#include <cstdint>

namespace velarin {

constexpr int32_t kParameterSetReadBytes = 65536;
constexpr int32_t kSEIReadBytes = 1 << 20;
constexpr int32_t kSliceHeaderFirstReadBytes = 1024;
constexpr int32_t kSliceHeaderReadBytes = 65536;

// How much of a unit of NALUnitType the stream's readers take first: slice
// headers of the base, SEI and parameter sets; 0 for the units they skip.
constexpr int32_t FirstReadBytes(uint32_t NALUnitType) {
  switch (NALUnitType) {
    case 1:
    case 2:
    case 5:
      return kSliceHeaderFirstReadBytes;
    case 6:
      return kSEIReadBytes;
    case 7:
    case 8:
    case 15:
      return kParameterSetReadBytes;
    default:
      return 0;
  }
}

// The slice data reader takes the coded slices of the base and the
// partitions of partitioned ones whole, the other units as the stream's
// readers do. A partition A (type 2) begins the slice data its B and C
// (types 3 and 4) complete.
constexpr int32_t kWholeUnit = INT32_MAX;
constexpr bool CarriesSliceData(uint32_t NALUnitType) {
  return NALUnitType == 1 || NALUnitType == 2 || NALUnitType == 5;
}
constexpr bool IsPartitionBOrC(uint32_t NALUnitType) { return NALUnitType == 3 || NALUnitType == 4; }
constexpr int32_t SliceDataReadBytes(uint32_t NALUnitType) {
  return CarriesSliceData(NALUnitType) || IsPartitionBOrC(NALUnitType) ? kWholeUnit : FirstReadBytes(NALUnitType);
}

}  // namespace velarin
