// What the slice data reader keeps of one macroblock: its place, kind,
// prediction, coded block pattern, QP and the bits it took. Levels of the
// residual blocks are kept only when asked for (the tree's node of a block).
#pragma once

#include <cstdint>

#include "slice_data/mb_types.h"

namespace velarin {

// Luma-like blocks of a colour component: 16 4x4 blocks (or four 8x8 ones
// kept at their first 4x4 index), in the 4x4 block scan of 6.4.3.
constexpr int kLumaBlocks = 16;
// Chroma AC blocks of one component: 4 for 4:2:0, 8 for 4:2:2.
constexpr int kChromaAcBlocks = 8;

struct TMacroblock {
  int32_t mb_addr = 0;
  // Place in macroblocks within the picture (a field's own rows for a field);
  // in an MBAFF frame the pair's top and bottom as 6.4.1 places them.
  int32_t x = 0;
  int32_t y = 0;
  bool field = false;            // mb_field_decoding_flag (read or inferred), or a field picture
  bool field_flag_read = false;  // mb_field_decoding_flag was in the data
  TMbType mb_type = TMbType::P_Skip;
  TSubMbType sub_mb_type[4] = {};
  bool transform_size_8x8_flag = false;
  // Coded intra modes, as the elements were read: prev flag and rem for the
  // 16 4x4 or 4 8x8 blocks (rem -1 where the flag was 1).
  int8_t prev_intra_pred_mode_flag[16] = {};
  int8_t rem_intra_pred_mode[16] = {};
  uint8_t intra_chroma_pred_mode = 0;
  // Per list and macroblock partition (or sub-macroblock): -1 where not coded.
  int8_t ref_idx[2][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};
  // Per list, per 4x4 block in raster order within the macroblock, the mvd
  // that applies to it (the partition's value repeated), horizontal then vertical.
  int16_t mvd[2][16][2] = {};
  uint8_t coded_block_pattern = 0;  // luma bits 0..3, chroma << 4
  int32_t mb_qp_delta = 0;
  int32_t QPY = 0;
  // total_coeff (CAVLC) or the number of non-zero coefficients (CABAC) per
  // block: [component][4x4 block]; component 0 luma, 1 Cb, 2 Cr in 4:4:4.
  uint8_t total_coeff[3][kLumaBlocks] = {};
  // The DC blocks: Intra16x16DCLevel of each luma-like component, then
  // ChromaDCLevel of Cb and Cr.
  uint8_t dc_total_coeff[5] = {};
  uint8_t chroma_ac_total_coeff[2][kChromaAcBlocks] = {};
  int64_t first_bit = 0;  // in the RBSP, counted from the NAL unit header byte
  int32_t bits = 0;
};

}  // namespace velarin
