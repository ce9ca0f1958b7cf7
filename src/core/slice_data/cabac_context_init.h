// The (m, n) pairs from which the 1024 CABAC context variables of a slice are
// initialised: one set for I and SI slices, one per cabac_init_idc for the rest.
#pragma once

#include <cstdint>

namespace velarin {

constexpr int kCabacContexts = 1024;

struct TCabacInitValue {
  int8_t m;
  int8_t n;
};

// kCabacContexts values by ctxIdx. cabac_init_idc above 2 reads as 2.
const TCabacInitValue* CabacInitValues(bool IntraSlice, uint32_t cabac_init_idc);

}  // namespace velarin
