// Slice data partitioning made from real slices: no encoder at hand writes
// partitions, so the non-IDR slices of a CAVLC stream are split bit for bit
// into partitions A, B and C as the slice data reader saw their elements.
#pragma once

#include <cstdint>
#include <vector>

namespace velarin::test {

struct TPartitionedUnit {
  std::vector<uint8_t> Bytes;  // start code, header byte, escaped payload
  int Type = 0;                // nal_unit_type
  int Slice = -1;              // for the partitions of a split slice: its index among the split slices
};

// The units of Stream with each non-IDR slice (type 1) replaced by partition
// A (type 2, slice_id first_mb_in_slice), then B (residual and PCM samples of
// intra macroblocks) and C (residual of inter macroblocks) when they carry
// any; SPSs declare the Extended profile. A slice the reader cannot read to
// its end is a test failure and kept whole.
std::vector<TPartitionedUnit> PartitionSlices(const std::vector<uint8_t>& Stream);
std::vector<uint8_t> JoinUnits(const std::vector<TPartitionedUnit>& Units);

}  // namespace velarin::test
