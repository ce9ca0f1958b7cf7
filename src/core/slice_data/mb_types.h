// The macroblock and sub-macroblock types of Tables 7-11 to 7-14, 7-17 and
// 7-18 in one numbering, each with its name, partitions and prediction.
#pragma once

#include <cstdint>

namespace velarin {

// I types first (their Table 7-11 value), then SI, P, B; P_Skip and B_Skip
// are the inferred types.
enum class TMbType : uint8_t {
  I_NxN = 0,
  I_16x16_First = 1,  // 1..24: I_16x16_<pred mode>_<chroma cbp>_<luma cbp>
  I_PCM = 25,
  SI = 26,
  P_L0_16x16 = 27,  // Table 7-13 value 0; P_8x8ref0 is 31
  P_8x8 = 30,
  P_8x8ref0 = 31,
  P_Skip = 32,
  B_Direct_16x16 = 33,  // Table 7-14 value 0; B_8x8 is 55
  B_8x8 = 55,
  B_Skip = 56,
};
constexpr int kMbTypeCount = 57;

enum class TSubMbType : uint8_t {
  P_L0_8x8 = 0,  // Table 7-17 values 0..3
  B_Direct_8x8 = 4,  // Table 7-18 values 0..12 from here
};
constexpr int kSubMbTypeCount = 17;

// MbPartPredMode and SubMbPredMode values; an SI macroblock predicts as Intra_4x4.
enum class TPredMode : uint8_t { None, Intra_4x4, Intra_8x8, Intra_16x16, Intra_PCM, Pred_L0, Pred_L1, BiPred, Direct };

struct TMbTypeInfo {
  const char* Name;
  uint8_t NumMbPart;  // 0 for intra and skip types
  uint8_t PartWidth;  // MbPartWidth, MbPartHeight in samples
  uint8_t PartHeight;
  TPredMode Pred[2];  // of partitions 0 and 1
};

struct TSubMbTypeInfo {
  const char* Name;
  uint8_t NumSubMbPart;
  uint8_t PartWidth;
  uint8_t PartHeight;
  TPredMode Pred;
};

const TMbTypeInfo& MbTypeInfo(TMbType Type);
const TSubMbTypeInfo& SubMbTypeInfo(TSubMbType Type);
inline const char* MbTypeName(TMbType Type) { return MbTypeInfo(Type).Name; }

// The slice types as mb_type's tables divide them.
enum class TSliceKind : uint8_t { P, B, I, SP, SI };
TSliceKind SliceKindOf(uint32_t slice_type);

// mb_type as coded in a slice of Kind (its table's value, intra types
// following the inter ones) to the one numbering; false for a value out of
// the slice type's range.
bool MbTypeOf(TSliceKind Kind, uint32_t Value, TMbType& Type);
bool SubMbTypeOf(bool BSlice, uint32_t Value, TSubMbType& Type);
// Largest coded mb_type value of Kind.
uint32_t MaxMbTypeValue(TSliceKind Kind);

inline bool IsIntra(TMbType T) { return T <= TMbType::SI; }
inline bool IsSkip(TMbType T) { return T == TMbType::P_Skip || T == TMbType::B_Skip; }
inline bool IsIntra16x16(TMbType T) { return T >= TMbType::I_16x16_First && T < TMbType::I_PCM; }
// Intra16x16PredMode, CodedBlockPatternChroma and CodedBlockPatternLuma of an I_16x16 type.
int Intra16x16PredMode(TMbType T);
int Intra16x16ChromaCbp(TMbType T);
int Intra16x16LumaCbp(TMbType T);

}  // namespace velarin
