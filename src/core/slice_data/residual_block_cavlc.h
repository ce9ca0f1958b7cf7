// residual_block_cavlc( ) (7.3.5.3.2) with the code tables of 9.2.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"

namespace velarin {

// nC of 9.2.1: 0 and up from the neighbouring blocks, -1 for chroma DC of
// 4:2:0, -2 for chroma DC of 4:2:2.
struct TCavlcBlock {
  int32_t TotalCoeff = 0;
  int32_t TrailingOnes = 0;
};

// Reads one block into coeffLevel[startIdx..endIdx] (the rest of
// coeffLevel[0..maxNumCoeff) is set to 0). Returns nullptr, or on a code no
// table holds or a value H.264 rules out (TotalCoeff above the block's
// coefficients, a run past the block, a level outside -2^(7 + BitDepth) ..
// 2^(7 + BitDepth) - 1) a text that says which, and stops there. BitDepth is
// that of the block's colour component.
const char* Read_residual_block_cavlc(TBitStream4& Reader, int nC, int startIdx, int endIdx, int maxNumCoeff,
                                      int BitDepth, int32_t* coeffLevel, TCavlcBlock& Block);

}  // namespace velarin
