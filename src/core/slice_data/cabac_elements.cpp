#include "slice_data/cabac_elements.h"

#include <algorithm>

namespace velarin {

namespace {

// ctxIdxOffset of each element's first context.
constexpr int kMbTypeSI = 0;
constexpr int kMbTypeI = 3;
constexpr int kMbSkipP = 11;
constexpr int kMbTypeP = 14;
constexpr int kMbTypePIntra = 17;
constexpr int kSubMbTypeP = 21;
constexpr int kMbSkipB = 24;
constexpr int kMbTypeB = 27;
constexpr int kMbTypeBIntra = 32;
constexpr int kSubMbTypeB = 36;
constexpr int kMvd[2] = {40, 47};
constexpr int kRefIdx = 54;
constexpr int kMbQpDelta = 60;
constexpr int kIntraChromaPredMode = 64;
constexpr int kPrevIntraPredModeFlag = 68;
constexpr int kRemIntraPredMode = 69;
constexpr int kMbFieldDecodingFlag = 70;
constexpr int kTransformSize8x8Flag = 399;

// Increments of the I mb_type bins after the terminate bin: luma cbp,
// chroma cbp != 0, chroma cbp == 2, then the two bits of the prediction mode
// (the first of which moves up by one when chroma cbp is 0). [0] as an I
// slice codes it, [1] as the suffix of an intra type in P and B slices.
struct TIntraBins {
  uint8_t Luma, Chroma, Chroma2, Mode, ModeLow;
};
constexpr TIntraBins kIntraBins[2] = {{3, 4, 5, 6, 7}, {1, 2, 2, 3, 3}};

// mb_type of Table 7-11 (0 I_NxN, 1..24 I_16x16, 25 I_PCM).
uint32_t IntraMbType(TCabacReader& Reader, int Offset, int FirstInc, const TIntraBins& Bins) {
  if (!Reader.Decision(Offset + FirstInc)) return 0;
  if (Reader.Terminate()) return 25;
  uint32_t Type = 1 + 12 * Reader.Decision(Offset + Bins.Luma);
  if (Reader.Decision(Offset + Bins.Chroma)) Type += 4 + 4 * Reader.Decision(Offset + Bins.Chroma2);
  Type += 2 * Reader.Decision(Offset + Bins.Mode);
  Type += Reader.Decision(Offset + Bins.ModeLow);
  return Type;
}

uint32_t PMbType(TCabacReader& Reader) {
  if (Reader.Decision(kMbTypeP)) return 5 + IntraMbType(Reader, kMbTypePIntra, 0, kIntraBins[1]);
  // Bin strings 000 (P_L0_16x16), 001 (P_8x8), 011 (P_L0_L0_16x8), 010 (P_L0_L0_8x16).
  if (!Reader.Decision(kMbTypeP + 1)) return Reader.Decision(kMbTypeP + 2) ? 3 : 0;
  return Reader.Decision(kMbTypeP + 3) ? 1 : 2;
}

uint32_t BMbType(TCabacReader& Reader, int ctxIdxInc) {
  if (!Reader.Decision(kMbTypeB + ctxIdxInc)) return 0;
  if (!Reader.Decision(kMbTypeB + 3)) return 1 + Reader.Decision(kMbTypeB + 5);
  // Strings 11xxxx: four bins, then a fifth for the values that need it.
  uint32_t Bits = Reader.Decision(kMbTypeB + 4) << 3;
  Bits |= Reader.Decision(kMbTypeB + 5) << 2;
  Bits |= Reader.Decision(kMbTypeB + 5) << 1;
  Bits |= Reader.Decision(kMbTypeB + 5);
  if (Bits < 8) return 3 + Bits;  // 110000..110111: B_Bi_16x16 .. B_L1_L0_16x8
  if (Bits == 13) return 23 + IntraMbType(Reader, kMbTypeBIntra, 0, kIntraBins[1]);  // 111101
  if (Bits == 14) return 11;                                                         // 111110: B_L1_L0_8x16
  if (Bits == 15) return 22;                                                         // 111111: B_8x8
  return ((Bits << 1 | Reader.Decision(kMbTypeB + 5)) - 4);  // 1110000..1111001: B_L0_Bi_16x8 .. B_Bi_Bi_8x16
}

// The value of a unary bin string that stops at its first 0, read no further
// than Limit 1s. Bin 0 uses FirstCtx, bin 1 SecondCtx, the rest RestCtx.
uint32_t Unary(TCabacReader& Reader, int FirstCtx, int SecondCtx, int RestCtx, uint32_t Limit) {
  if (!Reader.Decision(FirstCtx)) return 0;
  uint32_t Value = 1;
  while (Value < Limit && Reader.Decision(Value == 1 ? SecondCtx : RestCtx)) ++Value;
  return Value;
}

// The suffix of a UEGk bin string: bypass bins of k-th order Exp-Golomb code.
// A prefix of MaxOrder 1s stops there: such a value lies outside every
// element's range, so the caller's range check flags the stream.
template <class TBins>
uint32_t CabacExpGolombBypass(TBins& Reader, int k, int MaxOrder) {
  uint32_t Value = 0;
  while (k < MaxOrder && Reader.Bypass()) {
    Value += 1u << k;
    ++k;
  }
  while (k-- > 0) Value += Reader.Bypass() << k;
  return Value;
}

}  // namespace

uint32_t Cabac_mb_skip_flag(TCabacReader& Reader, bool BSlice, int ctxIdxInc) {
  return Reader.Decision((BSlice ? kMbSkipB : kMbSkipP) + ctxIdxInc);
}

uint32_t Cabac_mb_field_decoding_flag(TCabacReader& Reader, int ctxIdxInc) {
  return Reader.Decision(kMbFieldDecodingFlag + ctxIdxInc);
}

uint32_t Cabac_end_of_slice_flag(TCabacReader& Reader) { return Reader.Terminate(); }

uint32_t Cabac_mb_type(TCabacReader& Reader, TSliceKind Kind, int ctxIdxInc) {
  switch (Kind) {
    case TSliceKind::I:
      return IntraMbType(Reader, kMbTypeI, ctxIdxInc, kIntraBins[0]);
    case TSliceKind::SI:
      // The prefix's increment in bits 0..1, the I suffix's first in bits 2..3.
      if (!Reader.Decision(kMbTypeSI + (ctxIdxInc & 3))) return 0;
      return 1 + IntraMbType(Reader, kMbTypeI, (ctxIdxInc >> 2) & 3, kIntraBins[0]);
    case TSliceKind::P:
    case TSliceKind::SP:
      return PMbType(Reader);
    case TSliceKind::B:
      return BMbType(Reader, ctxIdxInc);
  }
  return 0;
}

uint32_t Cabac_sub_mb_type(TCabacReader& Reader, bool BSlice) {
  if (!BSlice) {
    // 1 (P_L0_8x8), 00 (P_L0_8x4), 011 (P_L0_4x8), 010 (P_L0_4x4).
    if (Reader.Decision(kSubMbTypeP)) return 0;
    if (!Reader.Decision(kSubMbTypeP + 1)) return 1;
    return Reader.Decision(kSubMbTypeP + 2) ? 2 : 3;
  }
  if (!Reader.Decision(kSubMbTypeB)) return 0;                                         // 0
  if (!Reader.Decision(kSubMbTypeB + 1)) return 1 + Reader.Decision(kSubMbTypeB + 3);  // 100, 101
  if (!Reader.Decision(kSubMbTypeB + 2)) {                                             // 110xx: 3..6
    const uint32_t High = Reader.Decision(kSubMbTypeB + 3);
    return 3 + 2 * High + Reader.Decision(kSubMbTypeB + 3);
  }
  if (Reader.Decision(kSubMbTypeB + 3)) return 11 + Reader.Decision(kSubMbTypeB + 3);  // 11110, 11111
  const uint32_t High = Reader.Decision(kSubMbTypeB + 3);                              // 1110xx: 7..10
  return 7 + 2 * High + Reader.Decision(kSubMbTypeB + 3);
}

uint32_t Cabac_transform_size_8x8_flag(TCabacReader& Reader, int ctxIdxInc) {
  return Reader.Decision(kTransformSize8x8Flag + ctxIdxInc);
}

int32_t Cabac_mb_qp_delta(TCabacReader& Reader, int ctxIdxInc) {
  // |mb_qp_delta| stays below 45 at any bit depth, so 100 bins is past every
  // legal value and the mapped result (-50) is out of range.
  const uint32_t k = Unary(Reader, kMbQpDelta + ctxIdxInc, kMbQpDelta + 2, kMbQpDelta + 3, 100);
  const int32_t Half = static_cast<int32_t>((k + 1) / 2);
  return (k & 1) ? Half : -Half;
}

uint32_t Cabac_prev_intra_pred_mode_flag(TCabacReader& Reader) { return Reader.Decision(kPrevIntraPredModeFlag); }

uint32_t Cabac_rem_intra_pred_mode(TCabacReader& Reader) {
  uint32_t Mode = Reader.Decision(kRemIntraPredMode);
  Mode |= Reader.Decision(kRemIntraPredMode) << 1;
  Mode |= Reader.Decision(kRemIntraPredMode) << 2;
  return Mode;
}

uint32_t Cabac_intra_chroma_pred_mode(TCabacReader& Reader, int ctxIdxInc) {
  if (!Reader.Decision(kIntraChromaPredMode + ctxIdxInc)) return 0;
  if (!Reader.Decision(kIntraChromaPredMode + 3)) return 1;
  return Reader.Decision(kIntraChromaPredMode + 3) ? 3 : 2;
}

uint32_t Cabac_ref_idx(TCabacReader& Reader, int ctxIdxInc) {
  // A field macroblock of an MBAFF frame reaches 63; 64 is out of range.
  return Unary(Reader, kRefIdx + ctxIdxInc, kRefIdx + 4, kRefIdx + 5, 64);
}

int32_t Cabac_mvd(TCabacReader& Reader, int Component, int ctxIdxInc) {
  const int Offset = kMvd[Component & 1];
  if (!Reader.Decision(Offset + ctxIdxInc)) return 0;
  // Prefix bins 1..8 of the TU part (cMax 9).
  constexpr uint8_t kPrefixInc[9] = {0, 3, 4, 5, 6, 6, 6, 6, 6};
  uint32_t Abs = 1;
  while (Abs < 9 && Reader.Decision(Offset + kPrefixInc[Abs])) ++Abs;
  // mvd stays within +-2^15: a suffix order of 24 is far past it.
  if (Abs == 9) Abs += CabacExpGolombBypass(Reader, 3, 24);
  const int32_t Value = static_cast<int32_t>(Abs);
  return Reader.Bypass() ? -Value : Value;
}

namespace {

// Context offsets of the residual elements by ctxBlockCat: each element's
// ctxIdxOffset for the block's colour component plus ctxBlockCatOffset.
struct TBlockContexts {
  int16_t CodedBlockFlag;
  int16_t Significant[2];  // frame, field coded
  int16_t Last[2];
  int16_t AbsLevel;
};
constexpr TBlockContexts kBlockContexts[14] = {
    {85, {105, 277}, {166, 338}, 227},    // 0 Intra16x16DCLevel
    {89, {120, 292}, {181, 353}, 237},    // 1 Intra16x16ACLevel
    {93, {134, 306}, {195, 367}, 247},    // 2 LumaLevel4x4
    {97, {149, 321}, {210, 382}, 257},    // 3 ChromaDCLevel
    {101, {152, 324}, {213, 385}, 266},   // 4 ChromaACLevel
    {1012, {402, 436}, {417, 451}, 426},  // 5 LumaLevel8x8
    {460, {484, 776}, {572, 864}, 952},   // 6 CbIntra16x16DCLevel
    {464, {499, 791}, {587, 879}, 962},   // 7 CbIntra16x16ACLevel
    {468, {513, 805}, {601, 893}, 972},   // 8 CbLevel4x4
    {1016, {660, 675}, {690, 699}, 708},  // 9 CbLevel8x8
    {472, {528, 820}, {616, 908}, 982},   // 10 CrIntra16x16DCLevel
    {476, {543, 835}, {631, 923}, 992},   // 11 CrIntra16x16ACLevel
    {480, {557, 849}, {645, 937}, 1002},  // 12 CrLevel4x4
    {1020, {718, 733}, {748, 757}, 766},  // 13 CrLevel8x8
};

bool Is8x8(int ctxBlockCat) { return ctxBlockCat == 5 || ctxBlockCat == 9 || ctxBlockCat == 13; }

// coeff_abs_level_minus1 is below 2^(7 + 14) for any bit depth; an order of
// 24 is far past it.
constexpr int kLevelSuffixMaxOrder = 24;

}  // namespace

uint32_t Cabac_coded_block_flag(TCabacReader& Reader, int ctxBlockCat, int ctxIdxInc) {
  if (ctxBlockCat < 0 || ctxBlockCat > 13) return 0;
  return Reader.Decision(kBlockContexts[ctxBlockCat].CodedBlockFlag + ctxIdxInc);
}

int Cabac_residual_block(TCabacReader& Engine, int ctxBlockCat, bool FieldCoded, int startIdx, int endIdx,
                         int maxNumCoeff, int32_t* coeffLevel) {
  maxNumCoeff = std::clamp(maxNumCoeff, 0, 64);
  std::fill(coeffLevel, coeffLevel + maxNumCoeff, 0);
  endIdx = std::min(endIdx, maxNumCoeff - 1);
  if (ctxBlockCat < 0 || ctxBlockCat > 13 || startIdx < 0 || startIdx > endIdx) return 0;
  // Most of a slice's bins are read here.
  TCabacBins Reader(Engine);
  const TBlockContexts& Ctx = kBlockContexts[ctxBlockCat];
  const int Significant = Ctx.Significant[FieldCoded];
  const int Last = Ctx.Last[FieldCoded];

  // The significance map: coefficient indices of the non-zero levels, in
  // increasing order. The coefficient at endIdx is significant when no
  // earlier one was marked last.
  int Index[64];
  int Count = 0;
  int i = startIdx;
  if (Is8x8(ctxBlockCat)) {
    const uint8_t* SignificantInc = kCabacSignificant8x8Inc[FieldCoded];
    for (; i < endIdx; ++i) {
      if (!Reader.Decision(Significant + SignificantInc[i])) continue;
      Index[Count++] = i;
      if (Reader.Decision(Last + kCabacLast8x8Inc[i])) break;
    }
  } else if (ctxBlockCat == 3) {
    // Chroma DC: 4 coefficients per 8x8 chroma block (NumC8x8 of them).
    const int NumC8x8 = std::max(maxNumCoeff / 4, 1);
    for (; i < endIdx; ++i) {
      const int Inc = std::min(i / NumC8x8, 2);
      if (!Reader.Decision(Significant + Inc)) continue;
      Index[Count++] = i;
      if (Reader.Decision(Last + Inc)) break;
    }
  } else {
    for (; i < endIdx; ++i) {
      if (!Reader.Decision(Significant + i)) continue;
      Index[Count++] = i;
      if (Reader.Decision(Last + i)) break;
    }
  }
  if (i == endIdx) Index[Count++] = endIdx;

  // The levels, last coefficient first.
  const int GreaterMaxInc = ctxBlockCat == 3 ? 3 : 4;
  int NumEq1 = 0;
  int NumGt1 = 0;
  for (int j = Count - 1; j >= 0; --j) {
    const int FirstInc = NumGt1 != 0 ? 0 : std::min(4, 1 + NumEq1);
    uint32_t AbsMinus1 = 0;
    if (Reader.Decision(Ctx.AbsLevel + FirstInc)) {
      const int RestCtx = Ctx.AbsLevel + 5 + std::min(GreaterMaxInc, NumGt1);
      AbsMinus1 = 1;
      while (AbsMinus1 < 14 && Reader.Decision(RestCtx)) ++AbsMinus1;
      if (AbsMinus1 == 14) AbsMinus1 += CabacExpGolombBypass(Reader, 0, kLevelSuffixMaxOrder);
    }
    (AbsMinus1 == 0 ? NumEq1 : NumGt1)++;
    const int32_t Level = static_cast<int32_t>(AbsMinus1) + 1;
    const int32_t Negative = -static_cast<int32_t>(Reader.Bypass());
    coeffLevel[Index[j]] = (Level ^ Negative) - Negative;
  }
  return Count;
}

}  // namespace velarin
