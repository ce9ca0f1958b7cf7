// What the slice data reader remembers of each macroblock of the slice being
// read, for the neighbour-dependent parts of parsing: nC of CAVLC and the
// context increments of CABAC.
#pragma once

#include <cstdint>

#include "slice_data/mb_types.h"

namespace velarin {

struct TMbState {
  uint32_t Stamp = 0;  // the slice that decoded it; others are not available
  TMbType Type = TMbType::P_Skip;
  bool Field = false;
  bool Transform8x8 = false;
  uint8_t Cbp = 0;  // luma bits 0..3, chroma << 4
  uint8_t IntraChromaPredMode = 0;
  // Residual blocks: coefficients (CAVLC total_coeff) or coded_block_flag
  // (CABAC) of the 4x4 blocks of each colour component in 4x4 scan order,
  // the chroma AC blocks of Cb and Cr, and the DC blocks (luma-like
  // components 0..2, then chroma Cb and Cr).
  uint8_t Coeffs[3][16] = {};
  uint8_t ChromaAc[2][8] = {};
  uint8_t Dc[5] = {};
  // CABAC: ref_idx per 8x8 quadrant and list (-1 where the quadrant does not
  // use the list or is direct), and |mvd| per 4x4 block in raster order,
  // per list and component, clipped to 255.
  int8_t RefIdx[2][4] = {};
  uint8_t AbsMvd[2][16][2] = {};
};

}  // namespace velarin
