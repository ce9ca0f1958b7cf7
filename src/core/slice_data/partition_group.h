// The partitions of one partitioned slice: partition A, then the B and C
// that name its slice_id among the units after it, until any unit other than
// a partition B or C or filler data (the next slice, partition A or access
// unit). Walks in file order meet B and C after A, so A is kept until the
// group ends and its slice data are read then.
#pragma once

#include <cstdint>
#include <vector>

#include "slice_data/slice_data.h"

namespace velarin {

// Whether a unit of NALUnitType after a partition A leaves its group open.
constexpr bool ContinuesPartitionGroup(uint32_t NALUnitType) {
  return NALUnitType == 3 || NALUnitType == 4 || NALUnitType == 12;
}

// slice_id of partition B or C and the bit (from its header byte) where its
// residual data begin; false when the unit ends before them.
bool ReadPartitionHead(const uint8_t* Rbsp, int32_t Size, const Tseq_parameter_set_rbsp& SPS,
                       const Tpic_parameter_set_rbsp& PPS, uint32_t& slice_id, int64_t& DataBit);

class TPartitionGroup {
 public:
  // A partition A whose header was read: its RBSP (from the header byte) is copied.
  void Begin(const uint8_t* Rbsp, int32_t Size, uint32_t slice_id, const Tseq_parameter_set_rbsp& SPS,
             const Tpic_parameter_set_rbsp& PPS);
  bool Open() const { return FOpen; }
  // A unit of the group: a partition B or C of the open A's slice_id is kept
  // (the first of each kind), anything else passed over.
  void Take(uint32_t NALUnitType, const uint8_t* Rbsp, int32_t Size);
  // Fills the RBSP fields of Input: A's, and B's and C's when they came.
  void Fill(TSliceDataInput& Input) const;
  void Close() { FOpen = false; }
  // The bytes of the partitions kept.
  int64_t Bytes() const;

 private:
  struct TPart {
    std::vector<uint8_t> Rbsp;  // with the reader's guard bytes
    bool Present = false;
    int64_t DataBit = 0;
  };
  static void Keep(TPart& Part, const uint8_t* Rbsp, int32_t Size);

  bool FOpen = false;
  uint32_t Fslice_id = 0;
  const Tseq_parameter_set_rbsp* FSPS = nullptr;
  const Tpic_parameter_set_rbsp* FPPS = nullptr;
  TPart FParts[3];  // A, B, C
};

}  // namespace velarin
