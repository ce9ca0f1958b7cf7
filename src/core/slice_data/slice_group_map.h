// The macroblock to slice group map of H.264 8.2.2 (map types 0 to 6) and
// the next macroblock address that follows from it.
#pragma once

#include <cstdint>
#include <vector>

#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/slice_header.h"

namespace velarin {

class TSliceGroupMap {
 public:
  // Builds the map of the slice's picture; with one slice group every
  // macroblock follows the one before.
  void Build(const Tseq_parameter_set_rbsp& SPS, const Tpic_parameter_set_rbsp& PPS, const Tslice_header& Header);
  // 8.2.2's NextMbAddress: PicSizeInMbs when none is left.
  int32_t Next(int32_t n) const;
  int32_t PicSizeInMbs() const { return FPicSizeInMbs; }

 private:
  std::vector<uint8_t> FMbToSliceGroup;  // empty with one slice group
  int32_t FPicSizeInMbs = 0;
};

}  // namespace velarin
