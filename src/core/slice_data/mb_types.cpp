#include "slice_data/mb_types.h"

namespace velarin {

namespace {

using P = TPredMode;

// NumMbPart is 0 for the intra types and for B_Direct_16x16 and B_Skip, so none of them reads
// partition ref_idx or mvd. P_Skip has one Pred_L0 partition.
constexpr TMbTypeInfo kMbTypes[kMbTypeCount] = {
    {"I_NxN", 0, 0, 0, {P::Intra_4x4, P::None}},
    {"I_16x16_0_0_0", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_1_0_0", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_2_0_0", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_3_0_0", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_0_1_0", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_1_1_0", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_2_1_0", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_3_1_0", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_0_2_0", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_1_2_0", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_2_2_0", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_3_2_0", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_0_0_1", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_1_0_1", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_2_0_1", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_3_0_1", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_0_1_1", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_1_1_1", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_2_1_1", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_3_1_1", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_0_2_1", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_1_2_1", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_2_2_1", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_16x16_3_2_1", 0, 16, 16, {P::Intra_16x16, P::None}},
    {"I_PCM", 0, 16, 16, {P::Intra_PCM, P::None}},
    {"SI", 0, 16, 16, {P::Intra_4x4, P::None}},
    {"P_L0_16x16", 1, 16, 16, {P::Pred_L0, P::None}},
    {"P_L0_L0_16x8", 2, 16, 8, {P::Pred_L0, P::Pred_L0}},
    {"P_L0_L0_8x16", 2, 8, 16, {P::Pred_L0, P::Pred_L0}},
    {"P_8x8", 4, 8, 8, {P::None, P::None}},
    {"P_8x8ref0", 4, 8, 8, {P::None, P::None}},
    {"P_Skip", 1, 16, 16, {P::Pred_L0, P::None}},
    {"B_Direct_16x16", 0, 8, 8, {P::Direct, P::None}},
    {"B_L0_16x16", 1, 16, 16, {P::Pred_L0, P::None}},
    {"B_L1_16x16", 1, 16, 16, {P::Pred_L1, P::None}},
    {"B_Bi_16x16", 1, 16, 16, {P::BiPred, P::None}},
    {"B_L0_L0_16x8", 2, 16, 8, {P::Pred_L0, P::Pred_L0}},
    {"B_L0_L0_8x16", 2, 8, 16, {P::Pred_L0, P::Pred_L0}},
    {"B_L1_L1_16x8", 2, 16, 8, {P::Pred_L1, P::Pred_L1}},
    {"B_L1_L1_8x16", 2, 8, 16, {P::Pred_L1, P::Pred_L1}},
    {"B_L0_L1_16x8", 2, 16, 8, {P::Pred_L0, P::Pred_L1}},
    {"B_L0_L1_8x16", 2, 8, 16, {P::Pred_L0, P::Pred_L1}},
    {"B_L1_L0_16x8", 2, 16, 8, {P::Pred_L1, P::Pred_L0}},
    {"B_L1_L0_8x16", 2, 8, 16, {P::Pred_L1, P::Pred_L0}},
    {"B_L0_Bi_16x8", 2, 16, 8, {P::Pred_L0, P::BiPred}},
    {"B_L0_Bi_8x16", 2, 8, 16, {P::Pred_L0, P::BiPred}},
    {"B_L1_Bi_16x8", 2, 16, 8, {P::Pred_L1, P::BiPred}},
    {"B_L1_Bi_8x16", 2, 8, 16, {P::Pred_L1, P::BiPred}},
    {"B_Bi_L0_16x8", 2, 16, 8, {P::BiPred, P::Pred_L0}},
    {"B_Bi_L0_8x16", 2, 8, 16, {P::BiPred, P::Pred_L0}},
    {"B_Bi_L1_16x8", 2, 16, 8, {P::BiPred, P::Pred_L1}},
    {"B_Bi_L1_8x16", 2, 8, 16, {P::BiPred, P::Pred_L1}},
    {"B_Bi_Bi_16x8", 2, 16, 8, {P::BiPred, P::BiPred}},
    {"B_Bi_Bi_8x16", 2, 8, 16, {P::BiPred, P::BiPred}},
    {"B_8x8", 4, 8, 8, {P::None, P::None}},
    {"B_Skip", 0, 8, 8, {P::Direct, P::None}},
};

// Entries 0..3 are the P sub-types and 4..16 the B sub-types. B_Direct_8x8 is described as four
// 4x4 parts.
constexpr TSubMbTypeInfo kSubMbTypes[kSubMbTypeCount] = {
    {"P_L0_8x8", 1, 8, 8, P::Pred_L0},     {"P_L0_8x4", 2, 8, 4, P::Pred_L0},
    {"P_L0_4x8", 2, 4, 8, P::Pred_L0},     {"P_L0_4x4", 4, 4, 4, P::Pred_L0},
    {"B_Direct_8x8", 4, 4, 4, P::Direct},  {"B_L0_8x8", 1, 8, 8, P::Pred_L0},
    {"B_L1_8x8", 1, 8, 8, P::Pred_L1},     {"B_Bi_8x8", 1, 8, 8, P::BiPred},
    {"B_L0_8x4", 2, 8, 4, P::Pred_L0},     {"B_L0_4x8", 2, 4, 8, P::Pred_L0},
    {"B_L1_8x4", 2, 8, 4, P::Pred_L1},     {"B_L1_4x8", 2, 4, 8, P::Pred_L1},
    {"B_Bi_8x4", 2, 8, 4, P::BiPred},      {"B_Bi_4x8", 2, 4, 8, P::BiPred},
    {"B_L0_4x4", 4, 4, 4, P::Pred_L0},     {"B_L1_4x4", 4, 4, 4, P::Pred_L1},
    {"B_Bi_4x4", 4, 4, 4, P::BiPred},
};

// First value of each slice kind's own types in the one numbering, and how many.
struct TKindRange {
  TMbType First;
  uint32_t Count;
};
constexpr TKindRange kOwnTypes[] = {
    {TMbType::P_L0_16x16, 5},      // P
    {TMbType::B_Direct_16x16, 23},  // B
    {TMbType::I_NxN, 0},           // I
    {TMbType::P_L0_16x16, 5},      // SP
    {TMbType::SI, 1},              // SI
};
// I_NxN through I_PCM, coded values 0..25.
constexpr uint32_t kITypeCount = 26;

}  // namespace

const TMbTypeInfo& MbTypeInfo(TMbType Type) { return kMbTypes[static_cast<int>(Type)]; }
const TSubMbTypeInfo& SubMbTypeInfo(TSubMbType Type) { return kSubMbTypes[static_cast<int>(Type)]; }

// Values 5..9 fold onto 0..4.
TSliceKind SliceKindOf(uint32_t slice_type) { return static_cast<TSliceKind>(slice_type % 5); }

uint32_t MaxMbTypeValue(TSliceKind Kind) { return kOwnTypes[static_cast<int>(Kind)].Count + kITypeCount - 1; }

bool MbTypeOf(TSliceKind Kind, uint32_t Value, TMbType& Type) {
  const TKindRange& own = kOwnTypes[static_cast<int>(Kind)];
  if (Value < own.Count) {
    Type = static_cast<TMbType>(static_cast<uint32_t>(own.First) + Value);
    return true;
  }
  Value -= own.Count;
  if (Value >= kITypeCount) return false;
  Type = static_cast<TMbType>(Value);
  return true;
}

// P slices accept values 0..3, mapping to entries 0..3. B slices accept 0..12, mapping to entries
// 4..16; for example, value 12 is B_Bi_4x4.
bool SubMbTypeOf(bool BSlice, uint32_t Value, TSubMbType& Type) {
  const uint32_t first = BSlice ? static_cast<uint32_t>(TSubMbType::B_Direct_8x8) : 0;
  if (Value >= (BSlice ? 13u : 4u)) return false;
  Type = static_cast<TSubMbType>(first + Value);
  return true;
}

// These three helpers are only meaningful for types 1..24. For example, I_16x16_2_1_1 is type 19:
// 18 % 4 = 2 is the pred mode, (18 / 4) % 3 = 1 is the chroma pattern, and 19 >= 13 gives luma 15.
int Intra16x16PredMode(TMbType T) { return (static_cast<int>(T) - 1) % 4; }
int Intra16x16ChromaCbp(TMbType T) { return ((static_cast<int>(T) - 1) / 4) % 3; }
int Intra16x16LumaCbp(TMbType T) { return static_cast<int>(T) >= 13 ? 15 : 0; }

}  // namespace velarin
