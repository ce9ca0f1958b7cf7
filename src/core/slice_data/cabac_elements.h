// Binarisations of the macroblock-level syntax elements under CABAC (9.3.2,
// 9.3.3.1.2, 9.3.3.1.3). Where a bin's context index depends on the
// neighbouring macroblocks or blocks, the caller derives that increment
// (9.3.3.1.1) and passes it in; every other increment is fixed by the
// binarisation and chosen here.
// Unbounded codes (unary ref_idx and mb_qp_delta, the Exp-Golomb suffixes of
// mvd and levels) stop at a length past every legal value, so a damaged
// slice gives a value out of the element's range rather than a long loop.
#pragma once

#include <cstdint>

#include "slice_data/cabac_reader.h"
#include "slice_data/mb_types.h"

namespace velarin {

uint32_t Cabac_mb_skip_flag(TCabacReader& Reader, bool BSlice, int ctxIdxInc);
uint32_t Cabac_mb_field_decoding_flag(TCabacReader& Reader, int ctxIdxInc);
uint32_t Cabac_end_of_slice_flag(TCabacReader& Reader);
// mb_type with the value its slice type's table gives it: I 0..25 (Table
// 7-11); SI 0 for SI, else 1 + the I value; P and SP 0..4, else 5 + the I
// value; B 0..22, else 23 + the I value. ctxIdxInc is the first bin's (I, SI
// prefix and B; P has none), derived from the neighbours; for SI, bits 0..1
// hold the prefix's and bits 2..3 the I suffix's first bin's.
uint32_t Cabac_mb_type(TCabacReader& Reader, TSliceKind Kind, int ctxIdxInc);
uint32_t Cabac_sub_mb_type(TCabacReader& Reader, bool BSlice);
uint32_t Cabac_transform_size_8x8_flag(TCabacReader& Reader, int ctxIdxInc);
int32_t Cabac_mb_qp_delta(TCabacReader& Reader, int ctxIdxInc);
uint32_t Cabac_prev_intra_pred_mode_flag(TCabacReader& Reader);
uint32_t Cabac_rem_intra_pred_mode(TCabacReader& Reader);
uint32_t Cabac_intra_chroma_pred_mode(TCabacReader& Reader, int ctxIdxInc);
uint32_t Cabac_ref_idx(TCabacReader& Reader, int ctxIdxInc);
// Component 0 is mvd_lX[][][0] (horizontal), 1 the vertical.
int32_t Cabac_mvd(TCabacReader& Reader, int Component, int ctxIdxInc);
uint32_t Cabac_coded_block_flag(TCabacReader& Reader, int ctxBlockCat, int ctxIdxInc);
// The rest of residual_block_cabac( ) after a coded_block_flag of 1 (or where
// none is coded): the significance map and the levels, written to
// coeffLevel[startIdx..endIdx]. FieldCoded picks the field scan's contexts.
// Returns the number of non-zero coefficients.
int Cabac_residual_block(TCabacReader& Reader, int ctxBlockCat, bool FieldCoded, int startIdx, int endIdx,
                         int maxNumCoeff, int32_t* coeffLevel);

}  // namespace velarin
