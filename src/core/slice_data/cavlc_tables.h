// The variable-length codes of CAVLC residual blocks (coeff_token,
// total_zeros, run_before) and their readers. Each reader peeks once, finds
// the code by its leading zeros and the few bits after them, and takes it.
#pragma once

#include <cstdint>
#include <span>

#include "bitstream/bit_stream4.h"

namespace velarin {

// One code word: Length bits, right-aligned in Bits. Length 0: the value has no code.
struct TVlcCode {
  uint8_t Length = 0;
  uint16_t Bits = 0;
};

// The codes of a table, indexed by what they stand for: coeff_token by
// TotalCoeff * 4 + TrailingOnes; total_zeros and run_before by their value.
// nC as for Read_coeff_token; tzVlcIndex 1..maxNumCoeff - 1 (maxNumCoeff 4
// and 8 are the chroma DC blocks, any other a 4x4 block); zerosLeft 1 and up.
std::span<const TVlcCode> CoeffTokenCodes(int nC);
std::span<const TVlcCode> TotalZerosCodes(int tzVlcIndex, int maxNumCoeff);
std::span<const TVlcCode> RunBeforeCodes(int zerosLeft);

// Each reads one code and returns its value as the tables index it, or -1,
// reading nothing, when the next bits begin no code of the table. nC: 0 and
// up from the neighbouring blocks, -1 for chroma DC of 4:2:0, -2 of 4:2:2.
int Read_coeff_token(TBitStream4& Reader, int nC);
int Read_total_zeros(TBitStream4& Reader, int tzVlcIndex, int maxNumCoeff);
int Read_run_before(TBitStream4& Reader, int zerosLeft);

}  // namespace velarin
