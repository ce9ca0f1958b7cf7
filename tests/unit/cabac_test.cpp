// The CABAC reader against an arithmetic encoder written here from the
// encoding rules (InitEncoder, EncodeDecision, EncodeBypass, EncodeFlush,
// PutBit) and binarisations written from the bin string tables: bins and
// element values are encoded, decoded and compared, and the reader's bit
// position is held to the encoder's bit count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bit_writer.h"
#include "bitstream/bit_stream4.h"
#include "slice_data/cabac_context_init.h"
#include "slice_data/cabac_elements.h"
#include "slice_data/cabac_reader.h"
#include "slice_data/cabac_tables.h"

namespace velarin {
namespace {

using test::TBitWriter;
using test::WithGuard;

// Builds CABAC streams with a local encoder and reads them back through TCabacReader, comparing
// every bin or element value and where the reader ends up. TCabacEncoder holds per-context state
// and MPS arrays plus Low, Range and a count of deferred bits, and writes through PutBit into its
// TBitWriter. The Encode* helpers turn a value into a bin string and pick a context index for each
// bin; kTerminateBin, a negative index, sends a bin to the terminate path instead. TStep pairs an
// encode lambda with a check lambda; RoundTrip runs every encode with a terminate-0 bin after
// each, then a terminate-1, and Finish hands the bytes plus guard to a reader that runs the checks
// in the same order.
constexpr int kTerminateBin = -1;

class TCabacEncoder {
 public:
  // Each context starts from preCtxState = clip(1..126, ((m * QP) >> 4) + n), with QP clamped to
  // 0..51 first. For example m 20, n -15 and QP 40 give 800 >> 4 = 50 and pre 35; that is 63 or
  // less, so pStateIdx is 28 and valMPS 0. Pre 90 gives 90 - 64 = 26 with valMPS 1.
  TCabacEncoder(bool Intra, uint32_t cabac_init_idc, int SliceQPY) {
    const TCabacInitValue* Init = CabacInitValues(Intra, cabac_init_idc);
    const int QP = std::clamp(SliceQPY, 0, 51);
    for (int i = 0; i < kCabacContexts; ++i) {
      // The shift of a negative product rounds down (-220 >> 4 is -14), which the hand-worked
      // cases in ContextStatesFromTheInitialisationFormula rely on.
      const int Pre = std::clamp(((Init[i].m * QP) >> 4) + Init[i].n, 1, 126);
      State[i] = Pre <= 63 ? 63 - Pre : Pre - 64;
      Mps[i] = Pre <= 63 ? 0 : 1;
    }
    InitEncoder();
  }

  // Also called after I_PCM samples, so the engine restarts cleanly at the next byte, just as the
  // reader's Restart does.
  void InitEncoder() {
    Low = 0;
    Range = 510;
    // The first bit PutBit produces is dropped, so the written stream starts with the bit after
    // it.
    FirstBitFlag = true;
    BitsOutstanding = 0;
  }

  // The LPS width comes from the state and bits 7..6 of Range. With Range 510 that is (510 >> 6) &
  // 3 = 3. An MPS bin keeps the lower part of the range and leaves Low alone. An LPS bin moves Low
  // above the MPS part and keeps only the LPS width.
  void Decision(int ctxIdx, int Bin) {
    // Lets bin strings mix ordinary bins with the terminate bin, which IntraRule uses for mb_type
    // bin 1.
    if (ctxIdx == kTerminateBin) return Terminate(Bin);
    int& p = State[ctxIdx];
    const uint32_t Lps = kCabacRangeLps[p][(Range >> 6) & 3];
    Range -= Lps;
    if (Bin != Mps[ctxIdx]) {
      Low += Range;
      Range = Lps;
      // The MPS flip has to test the state before it is replaced by the LPS transition; at state 0
      // an LPS swaps which symbol is most probable.
      if (p == 0) Mps[ctxIdx] = 1 - Mps[ctxIdx];
      p = kCabacTransIdxLps[p];
    } else {
      p = kCabacTransIdxMps[p];
    }
    RenormE();
  }

  // Range stays fixed and Low doubles, so the top-half test is against 1024, not 512. A result in
  // the middle band defers its bit, like RenormE does.
  void Bypass(int Bin) {
    Low <<= 1;
    if (Bin) Low += Range;
    if (Low >= 1024) {
      PutBit(1);
      Low -= 1024;
    } else if (Low < 512) {
      PutBit(0);
    } else {
      Low -= 512;
      ++BitsOutstanding;
    }
  }

  // The bin-1 part of the range is only 2 wide. Bin 1 moves Low into it and flushes. Bin 0 keeps
  // the lower part, and RenormE shifts only if Range has dropped below 256.
  void Terminate(int Bin) {
    Range -= 2;
    if (Bin) {
      Low += Range;
      Flush();
    } else {
      RenormE();
    }
  }

  // Out, State and Mps are public so tests can write lead bytes or PCM samples between bins and
  // override a context's starting state.
  TBitWriter Out;
  int State[kCabacContexts];
  int Mps[kCabacContexts];

 private:
  // Each doubling resolves one bit once Low lies wholly in the lower or upper half. When Low lies
  // in [256, 512) the interval straddles the midpoint and the bit is deferred until a later bit
  // settles it.
  void RenormE() {
    while (Range < 256) {
      if (Low < 256) {
        PutBit(0);
      } else if (Low >= 512) {
        Low -= 512;
        PutBit(1);
      } else {
        Low -= 256;
        ++BitsOutstanding;
      }
      Range <<= 1;
      Low <<= 1;
    }
  }

  // Any deferred bits follow B as its complement, because a carry into B would have flipped them
  // all.
  void PutBit(int B) {
    if (FirstBitFlag)
      FirstBitFlag = false;
    else
      Out.u(1, B);
    for (; BitsOutstanding > 0; --BitsOutstanding) Out.u(1, 1 - B);
  }

  // Range 2 renormalises through seven doublings (2 << 7 = 256). PutBit then writes bit 9 of Low,
  // and two more bits carry bits 8..7 with the final one forced to 1.
  void Flush() {
    Range = 2;
    RenormE();
    PutBit((Low >> 9) & 1);
    Out.u(2, ((Low >> 7) & 3) | 1);
  }

  uint32_t Low = 0;
  uint32_t Range = 510;
  bool FirstBitFlag = true;
  // Counts bits held back while Low sat in the middle band; PutBit releases them.
  int BitsOutstanding = 0;
};

// ----- Binarisations, from the bin string tables -----

// mb_type in I slices, by value (0 I_NxN, 1..24 I_16x16, 25 I_PCM).
const char* const kIMbTypeBins[26] = {
    "0",       "100000",  "100001",  "100010",  "100011",  "1001000", "1001001", "1001010", "1001011",
    "1001100", "1001101", "1001110", "1001111", "101000",  "101001",  "101010",  "101011",  "1011000",
    "1011001", "1011010", "1011011", "1011100", "1011101", "1011110", "1011111", "11",
};
// P and SP prefix bin strings for values 0..3 only.
const char* const kPMbTypeBins[4] = {"000", "011", "010", "001"};
const char* const kBMbTypeBins[23] = {
    "0",       "100",     "101",     "110000",  "110001",  "110010",  "110011",  "110100",
    "110101",  "110110",  "110111",  "111110",  "1110000", "1110001", "1110010", "1110011",
    "1110100", "1110101", "1110110", "1110111", "1111000", "1111001", "111111",
};
// A single 1 bin in the P prefix marks an intra type; kIMbTypeBins then supplies the rest as a
// suffix.
const char* const kPIntraPrefix = "1";
const char* const kBIntraPrefix = "111101";
// Sub-macroblock type bin strings by value: four for P and thirteen for B.
const char* const kPSubMbTypeBins[4] = {"1", "00", "011", "010"};
const char* const kBSubMbTypeBins[13] = {"0",      "100",    "101",    "11000",  "11001", "11010", "11011",
                                         "111000", "111001", "111010", "111011", "11110", "11111"};

using TCtxRule = std::function<int(const std::string& Bins, int b)>;

// Each '0' or '1' character becomes one bin. The rule gets the whole string, so a bin's context
// can depend on bins already coded.
void EncodeBins(TCabacEncoder& E, const std::string& Bins, const TCtxRule& Ctx) {
  for (int b = 0; b < static_cast<int>(Bins.size()); ++b) E.Decision(Ctx(Bins, b), Bins[b] - '0');
}

// The I mb_type bins at ctxIdxOffset Offset: as the I slice codes them, or as
// the suffix of an intra type in P, SP and B slices.
TCtxRule IntraRule(int Offset, bool Suffix, int FirstInc) {
  // For I_PCM ("11") bin 1 is a terminate 1, which flushes the engine so the PCM samples can start
  // at a byte boundary. Every other type codes a terminate 0 there.
  return [=](const std::string& Bins, int b) {
    if (b == 0) return Offset + FirstInc;
    if (b == 1) return kTerminateBin;
    const bool b3 = Bins.size() > 3 && Bins[3] != '0';
    if (Suffix) {
      switch (b) {
        case 2:
          return Offset + 1;
        case 3:
          return Offset + 2;
        case 4:
          return Offset + (b3 ? 2 : 3);
        default:
          return Offset + 3;
      }
    }
    switch (b) {
      case 2:
        return Offset + 3;
      case 3:
        return Offset + 4;
      case 4:
        return Offset + (b3 ? 5 : 6);
      case 5:
        return Offset + (b3 ? 6 : 7);
      default:
        return Offset + 7;
    }
  };
}

// Bin 2 depends on bin 1. For "011" bin 1 is 1, so bin 2 uses context 17; for "010" it also uses
// 17, and for "000" and "001" it uses 16.
int PPrefixCtx(const std::string& Bins, int b) { return b == 0 ? 14 : b == 1 ? 15 : Bins[1] != '1' ? 16 : 17; }

// Bin 2 uses 31 when bin 1 is 1 and 32 otherwise, so "110000" codes bin 2 at 31 and "100" codes it
// at 32.
TCtxRule BPrefixRule(int FirstInc) {
  return [=](const std::string& Bins, int b) {
    if (b == 0) return 27 + FirstInc;
    if (b == 1) return 27 + 3;
    if (b == 2) return 27 + (Bins[1] != '0' ? 4 : 5);
    return 27 + 5;
  };
}

void EncodeMbType(TCabacEncoder& E, TSliceKind Kind, uint32_t Value, int PrefixInc, int SuffixInc = 0) {
  switch (Kind) {
    case TSliceKind::I:
      return EncodeBins(E, kIMbTypeBins[Value], IntraRule(3, false, PrefixInc));
    case TSliceKind::SI:
      E.Decision(0 + PrefixInc, Value != 0);
      if (Value != 0) EncodeBins(E, kIMbTypeBins[Value - 1], IntraRule(3, false, SuffixInc));
      return;
    case TSliceKind::P:
    case TSliceKind::SP:
      if (Value < 5) return EncodeBins(E, kPMbTypeBins[Value], PPrefixCtx);
      EncodeBins(E, kPIntraPrefix, PPrefixCtx);
      return EncodeBins(E, kIMbTypeBins[Value - 5], IntraRule(17, true, 0));
    case TSliceKind::B:
      if (Value < 23) return EncodeBins(E, kBMbTypeBins[Value], BPrefixRule(PrefixInc));
      EncodeBins(E, kBIntraPrefix, BPrefixRule(PrefixInc));
      return EncodeBins(E, kIMbTypeBins[Value - 23], IntraRule(32, true, 0));
  }
}

void EncodeSubMbType(TCabacEncoder& E, bool BSlice, uint32_t Value) {
  // P sub types use one context per bin position, 21 + binIdx.
  if (!BSlice) return EncodeBins(E, kPSubMbTypeBins[Value], [](const std::string&, int b) { return 21 + b; });
  // B sub types use 36 and 37 for bins 0 and 1; bin 2 uses 38 if bin 1 is 1, else 39; later bins
  // use 39.
  EncodeBins(E, kBSubMbTypeBins[Value], [](const std::string& Bins, int b) {
    if (b < 2) return 36 + b;
    if (b == 2) return Bins[1] != '0' ? 38 : 39;
    return 39;
  });
}

// UEGk with signedValFlag and uCoff: a TU prefix (bins at PrefixCtx(binIdx))
// and an Exp-Golomb suffix of bypass bins.
void EncodeUEGk(TCabacEncoder& E, int32_t Value, int k, bool Signed, int uCoff,
                const std::function<int(int)>& PrefixCtx) {
  // The negation is done in 64 bits so that -2147483648 has a magnitude.
  const uint32_t Abs = static_cast<uint32_t>(Value < 0 ? -int64_t{Value} : Value);
  // A truncated unary prefix with cMax uCoff: min(Abs, uCoff) ones, and a closing 0 only when Abs
  // is below uCoff.
  const uint32_t Prefix = std::min<uint32_t>(Abs, uCoff);
  for (uint32_t b = 0; b < Prefix; ++b) E.Decision(PrefixCtx(b), 1);
  if (Prefix < static_cast<uint32_t>(uCoff)) E.Decision(PrefixCtx(Prefix), 0);
  // An order-k Exp-Golomb suffix of Abs - uCoff. Each 1 takes 2^k off and raises k; a 0 follows,
  // then k bits MSB first. For mvd 25 (k 3, uCoff 9), sufS is 16: 16 >= 8 gives 1 with sufS 8 and
  // k 4, then 8 < 16 gives 0 and the bits 1000.
  if (Abs >= static_cast<uint32_t>(uCoff)) {
    uint32_t sufS = Abs - uCoff;
    while (true) {
      if (sufS >= (1u << k)) {
        E.Bypass(1);
        sufS -= 1u << k;
        ++k;
      } else {
        E.Bypass(0);
        while (k--) E.Bypass((sufS >> k) & 1);
        break;
      }
    }
  }
  // Zero has no sign bin, and a sign bin of 1 means negative.
  if (Signed && Value != 0) E.Bypass(Value > 0 ? 0 : 1);
}

// Unbounded unary: Value ones and a 0. Bin 0 uses First, bin 1 Second and every later bin Rest, so
// a value of 0 is a single 0 bin at First.
void EncodeUnary(TCabacEncoder& E, uint32_t Value, int First, int Second, int Rest) {
  for (uint32_t b = 0; b <= Value; ++b) E.Decision(b == 0 ? First : b == 1 ? Second : Rest, b < Value);
}

// The prefix context for bin 0 is Offset + Inc. Bins 1, 2 and 3 use Offset + 3, 4 and 5, and every
// later prefix bin uses Offset + 6. The suffix is order 3 after a prefix of 9.
void EncodeMvd(TCabacEncoder& E, int Component, int32_t Value, int Inc) {
  const int Offset = Component == 0 ? 40 : 47;
  EncodeUEGk(E, Value, 3, true, 9, [&](int b) { return Offset + (b == 0 ? Inc : std::min(b + 2, 6)); });
}

// Signed values map to unary counts: 1 to 1, -1 to 2, 2 to 3, and 0 to 0. Positives take the odd
// counts and negatives the even ones.
void EncodeMbQpDelta(TCabacEncoder& E, int32_t Value, int Inc) {
  EncodeUnary(E, Value > 0 ? 2 * Value - 1 : -2 * Value, 60 + Inc, 62, 63);
}

// ctxIdxOffset + ctxBlockCatOffset of the residual elements, by the ranges
// in which each element's contexts lie.
struct TResidualOffsets {
  int Cbf, Significant, Last, Abs;
};
// Categories 0..4 share base offsets and step through the per-category tables. Categories 5, 9 and
// 13 have fixed sets. The rest reuse the steps of categories 0..2 from the bases chosen by Cr. For
// example category 7 in a frame gives Cbf 464, Significant 499, Last 587 and Abs 962.
TResidualOffsets ResidualOffsets(int Cat, bool Field) {
  constexpr int kCbfCat[5] = {0, 4, 8, 12, 16};
  constexpr int kMapCat[5] = {0, 15, 29, 44, 47};
  constexpr int kAbsCat[5] = {0, 10, 20, 30, 39};
  if (Cat < 5)
    return {85 + kCbfCat[Cat], (Field ? 277 : 105) + kMapCat[Cat], (Field ? 338 : 166) + kMapCat[Cat],
            227 + kAbsCat[Cat]};
  if (Cat == 5) return {1012, Field ? 436 : 402, Field ? 451 : 417, 426};
  if (Cat == 9) return {1016, Field ? 675 : 660, Field ? 699 : 690, 708};
  if (Cat == 13) return {1020, Field ? 733 : 718, Field ? 757 : 748, 766};
  // Only categories 6..8 and 10..12 reach here, so c is 0..2.
  const bool Cr = Cat >= 10;
  const int c = Cat - (Cr ? 10 : 6);
  return {(Cr ? 472 : 460) + kCbfCat[c], (Field ? (Cr ? 820 : 776) : (Cr ? 528 : 484)) + kMapCat[c],
          (Field ? (Cr ? 908 : 864) : (Cr ? 616 : 572)) + kMapCat[c], (Cr ? 982 : 952) + kAbsCat[c]};
}

// Levels is indexed by scan position over the whole block. Only StartIdx..EndIdx, both inclusive,
// are coded.
struct TBlock {
  int Cat;
  bool Field;
  int StartIdx;
  int EndIdx;
  int MaxNumCoeff;
  std::vector<int32_t> Levels;  // coeffLevel[0..MaxNumCoeff)
};

// residual_block_cabac( ) after a coded_block_flag of 1; at least one level
// is non-zero.
void EncodeResidual(TCabacEncoder& E, const TBlock& B) {
  const TResidualOffsets O = ResidualOffsets(B.Cat, B.Field);
  // The 8x8 categories take their significance and last increments from tables by position.
  // Significance also depends on frame or field, last only on position.
  const bool Is8x8 = B.Cat == 5 || B.Cat == 9 || B.Cat == 13;
  auto SigInc = [&](int i) {
    if (Is8x8) return int{kCabacSignificant8x8Inc[B.Field][i]};
    // For category 3 the increment is min(i / (MaxNumCoeff / 4), 2). Four coefficients give 0, 1,
    // 2, 2, and eight give 0, 0, 1, 1, 2, 2, 2, 2.
    if (B.Cat == 3) return std::min(i / (B.MaxNumCoeff / 4), 2);
    return i;
  };
  auto LastInc = [&](int i) {
    if (Is8x8) return int{kCabacLast8x8Inc[i]};
    if (B.Cat == 3) return std::min(i / (B.MaxNumCoeff / 4), 2);
    return i;
  };
  // The precondition that at least one level is nonzero makes this the highest nonzero position.
  int LastNonZero = B.StartIdx;
  for (int i = B.StartIdx; i <= B.EndIdx; ++i)
    if (B.Levels[i] != 0) LastNonZero = i;
  // EndIdx gets no significance flag. If the loop reaches it, the coefficient there is inferred
  // significant, so a block holding only position 15 codes fifteen 0 flags and no last flag.
  for (int i = B.StartIdx; i < B.EndIdx; ++i) {
    E.Decision(O.Significant + SigInc(i), B.Levels[i] != 0);
    if (B.Levels[i] == 0) continue;
    // A last flag follows only a significance flag of 1. It ends the map at the highest nonzero
    // position.
    E.Decision(O.Last + LastInc(i), i == LastNonZero);
    if (i == LastNonZero) break;
  }
  int Eq1 = 0;
  int Gt1 = 0;
  // Levels go in reverse scan order, so the context counts reflect the levels coded after the last
  // one.
  for (int i = LastNonZero; i >= B.StartIdx; --i) {
    if (B.Levels[i] == 0) continue;
    const int32_t AbsMinus1 = std::abs(B.Levels[i]) - 1;
    // Bin 0 uses 1 + the count of ones (at most 4) until any level above 1 appears, and 0 from
    // then on. The other bins use 5 + the count of greater ones, capped at 4, or at 3 for category
    // 3. After five levels above 1, that gives 9, or 8 for category 3.
    const int First = Gt1 != 0 ? 0 : std::min(4, 1 + Eq1);
    const int Rest = 5 + std::min(4 - (B.Cat == 3 ? 1 : 0), Gt1);
    // Magnitude minus one is coded as order-0 UEG with uCoff 14 and no sign, and the sign follows
    // as a separate bypass bin.
    EncodeUEGk(E, AbsMinus1, 0, false, 14, [&](int b) { return O.Abs + (b == 0 ? First : Rest); });
    E.Bypass(B.Levels[i] < 0);
    (AbsMinus1 == 0 ? Eq1 : Gt1)++;
  }
}

// ----- Decoding what was encoded -----

struct TDecoded {
  std::vector<uint8_t> Buffer;  // with the guard bytes
  // The byte count the reader is given, without the guard bytes.
  int32_t Size = 0;
  // Includes any lead bytes, so it can be compared directly to the reader's BitPosition.
  int64_t Bits = 0;  // the encoder's bit count
};

TDecoded Finish(const TCabacEncoder& E) {
  TDecoded D;
  D.Bits = E.Out.bit_count();
  D.Size = static_cast<int32_t>(E.Out.data().size());
  D.Buffer = WithGuard(E.Out.data());
  return D;
}

struct TStep {
  std::string What;
  std::function<void(TCabacEncoder&)> Encode;
  std::function<void(TCabacReader&)> Check;
};

// Encodes the steps after Lead bytes, ends the slice, decodes the steps and
// checks the end: end_of_slice_flag 1 exactly where the encoder stopped.
void RoundTrip(const std::vector<TStep>& Steps, bool Intra, uint32_t Idc, int QP, int Lead = 0) {
  // The Lead bytes are plain data. The reader starts its engine at byte Lead, which is the byte
  // offset Start takes.
  TCabacEncoder E(Intra, Idc, QP);
  for (int i = 0; i < Lead; ++i) E.Out.u(8, 0xA5);
  for (const TStep& S : Steps) {
    S.Encode(E);
    // This mirrors the reader's end_of_slice_flag after each element. It also checks that each
    // element leaves both engines at the same point in the range.
    E.Terminate(0);  // end_of_slice_flag 0 between the elements
  }
  E.Terminate(1);
  const TDecoded D = Finish(E);

  TCabacReader R;
  R.Start(D.Buffer.data(), D.Size, Lead, Intra, Idc, QP);
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.What);
    S.Check(R);
    ASSERT_EQ(Cabac_end_of_slice_flag(R), 0u);
  }
  // After the last element the flag is 1, and the reader's bit position and byte position after
  // the terminate must equal where the encoder stopped.
  EXPECT_EQ(Cabac_end_of_slice_flag(R), 1u);
  EXPECT_EQ(R.BitPosition(), D.Bits);
  EXPECT_EQ(R.BytePositionAfterTerminate(), D.Size);
  EXPECT_FALSE(R.Overrun());
}

struct TInitSet {
  bool Intra;
  uint32_t Idc;
  int QP;
};
// One intra set and one inter set for each cabac_init_idc, at QPs that include 51 so the clipping
// of preCtxState is reached.
constexpr TInitSet kInitSets[] = {{true, 0, 26}, {false, 0, 12}, {false, 1, 51}, {false, 2, 35}};

// A reproducible stream of numbers for bin patterns and levels.
class TNumbers {
 public:
  explicit TNumbers(uint32_t Seed) : FState(Seed) {}
  // A linear congruential step. The low 8 bits are dropped because their cycles are shortest.
  uint32_t Next() {
    FState = FState * 1664525u + 1013904223u;
    return FState >> 8;
  }
  // A value in [0, N); N must be nonzero.
  uint32_t Below(uint32_t N) { return Next() % N; }

 private:
  uint32_t FState;
};

TEST(CabacEngine, BinsRoundTripWithExactBitPosition) {
  // Skewed bins on a few contexts drive states to both ends of the table;
  // bypass and terminate-0 bins fall between them.
  for (const TInitSet& Set : kInitSets) {
    for (int Lead : {0, 3}) {
      SCOPED_TRACE(testing::Message() << "intra " << Set.Intra << " idc " << Set.Idc << " lead " << Lead);
      TCabacEncoder E(Set.Intra, Set.Idc, Set.QP);
      for (int i = 0; i < Lead; ++i) E.Out.u(8, 0xFF);
      TNumbers N(Set.Idc * 7 + Lead + 1);
      struct TBin {
        int Kind;  // 0 decision, 1 bypass, 2 terminate 0
        int Ctx;
        int Value;
      };
      std::vector<TBin> Bins;
      // About 70 % decisions on contexts 0, 170, ..., 850, 28 % bypass bins and 2 % terminate-0
      // bins.
      for (int i = 0; i < 4000; ++i) {
        const uint32_t r = N.Below(100);
        if (r < 70) {
          const int Ctx = static_cast<int>(N.Below(6)) * 170;
          // Context 0 sees 1s nineteen times in twenty, the others a mix.
          const int Value = Ctx == 0 ? N.Below(20) != 0 : static_cast<int>(N.Below(2));
          Bins.push_back({0, Ctx, Value});
        } else if (r < 98) {
          Bins.push_back({1, 0, static_cast<int>(N.Below(2))});
        } else {
          Bins.push_back({2, 0, 0});
        }
      }
      for (const TBin& B : Bins) {
        if (B.Kind == 0) E.Decision(B.Ctx, B.Value);
        if (B.Kind == 1) E.Bypass(B.Value);
        if (B.Kind == 2) E.Terminate(0);
      }
      E.Terminate(1);
      const TDecoded D = Finish(E);

      TCabacReader R;
      R.Start(D.Buffer.data(), D.Size, Lead, Set.Intra, Set.Idc, Set.QP);
      int Mismatches = 0;
      for (const TBin& B : Bins) {
        // The reader must be asked for each bin kind in the order it was encoded; a Decision on
        // the wrong context would split the range differently.
        const uint32_t Got = B.Kind == 0 ? R.Decision(B.Ctx) : B.Kind == 1 ? R.Bypass() : R.Terminate();
        Mismatches += Got != static_cast<uint32_t>(B.Value);
      }
      EXPECT_EQ(Mismatches, 0);
      EXPECT_EQ(R.Terminate(), 1u);
      EXPECT_EQ(R.BitPosition(), D.Bits);
      // The flush does not pad to a byte, so the reader's byte position is the bit count rounded
      // up. For example 8003 bits end in byte 1001.
      EXPECT_EQ(R.BytePositionAfterTerminate(), (D.Bits + 7) / 8);
      EXPECT_FALSE(R.Overrun());
    }
  }
}

TEST(CabacEngine, StartsAfterNineBits) {
  const std::vector<uint8_t> Buffer = WithGuard({0x12, 0x34, 0x56, 0x78});
  TCabacReader R;
  R.Start(Buffer.data(), 4, 1, false, 0, 26);
  // The engine starts at byte 1 and reads nine bits for its initial offset, which gives 8 + 9 =
  // 17.
  EXPECT_EQ(R.BitPosition(), 8 + 9);
}

TEST(CabacEngine, ContextStatesFromTheInitialisationFormula) {
  // pStateIdx and valMPS worked out by hand from (m, n) and SliceQPY. The
  // encoder takes these states; a reader that starts from any other state
  // splits the range differently and loses the bins.
  struct TCase {
    bool Intra;
    uint32_t Idc;
    int QP;
    int CtxIdx;
    int pStateIdx;
    int valMPS;
  };
  const TCase kCases[] = {
      {true, 0, 26, 60, 22, 0},     // (0, 41): pre 41
      {true, 0, 40, 3, 28, 0},      // (20, -15): 800 >> 4 = 50, pre 35
      {false, 1, 51, 178, 62, 1},   // (102, -94): 5202 >> 4 = 325, pre 231 clipped to 126
      {false, 2, 20, 1021, 26, 1},  // 8x8 Cb coded_block_flag, (-11, 104): -220 >> 4 = -14, pre 90
      {false, 0, -3, 0, 62, 0},     // QP clipped to 0, (20, -15): pre -15 clipped to 1
      {false, 0, 35, 436, 10, 1},   // (-5, 85): -175 >> 4 = -11, pre 74
      {false, 1, 30, 1008, 8, 0},   // Cr level of 4:4:4 as ctxIdx 253, (-7, 69): -210 >> 4 = -14, pre 55
  };
  for (const TCase& C : kCases) {
    SCOPED_TRACE(testing::Message() << "ctxIdx " << C.CtxIdx << " QP " << C.QP);
    TCabacEncoder E(C.Intra, C.Idc, C.QP);
    // Only this one context is overridden with the hand-worked state. If the reader's own
    // initialisation differed, the decoded bins would not match.
    E.State[C.CtxIdx] = C.pStateIdx;
    E.Mps[C.CtxIdx] = C.valMPS;
    TNumbers N(C.CtxIdx + 5);
    std::vector<int> Bins;
    // About one bin in three is 1, so both MPS and LPS paths are used.
    for (int i = 0; i < 64; ++i) Bins.push_back(static_cast<int>(N.Below(3) == 0));
    for (int Bin : Bins) E.Decision(C.CtxIdx, Bin);
    E.Terminate(1);
    const TDecoded D = Finish(E);
    TCabacReader R;
    R.Start(D.Buffer.data(), D.Size, 0, C.Intra, C.Idc, C.QP);
    std::vector<int> Got;
    for (size_t i = 0; i < Bins.size(); ++i) Got.push_back(static_cast<int>(R.Decision(C.CtxIdx)));
    EXPECT_EQ(Got, Bins);
    EXPECT_EQ(R.Terminate(), 1u);
    EXPECT_EQ(R.BitPosition(), D.Bits);
  }
}

TEST(CabacEngine, BytesPastTheEndReadAsZeroAndMarkAnOverrun) {
  TCabacEncoder E(false, 1, 30);
  TNumbers N(9);
  // Six hundred bins on contexts 100..103 make a stream long enough that cutting it in half leaves
  // many bins to read past the end.
  for (int i = 0; i < 600; ++i) E.Decision(static_cast<int>(N.Below(4)) + 100, static_cast<int>(N.Below(2)));
  E.Terminate(1);
  const std::vector<uint8_t>& Data = E.Out.data();
  const int32_t Cut = static_cast<int32_t>(Data.size() / 2);

  // The same cut slice followed by zeros and by 0xFF: the bytes after Size
  // (the rest of the slice, then the guard) must make no difference.
  std::vector<uint8_t> Zeros(Data.begin(), Data.begin() + Cut);
  // The cut stream is padded once with zeros and once with 0xFF. Equal bins and positions from
  // both readers show that nothing past Size is read.
  Zeros.resize(Cut + kBitStreamGuardBytes, 0x00);
  std::vector<uint8_t> Ones(Data.begin(), Data.begin() + Cut);
  Ones.resize(Cut + kBitStreamGuardBytes, 0xFF);
  TCabacReader A;
  TCabacReader B;
  A.Start(Zeros.data(), Cut, 0, false, 1, 30);
  B.Start(Ones.data(), Cut, 0, false, 1, 30);
  for (int i = 0; i < 600; ++i) {
    const int Ctx = 100 + i % 4;
    ASSERT_EQ(A.Decision(Ctx), B.Decision(Ctx)) << "bin " << i;
    ASSERT_EQ(A.BitPosition(), B.BitPosition());
    // The overrun flag must turn on exactly when the bit position passes the cut, not before.
    ASSERT_EQ(A.Overrun(), A.BitPosition() > 8 * int64_t{Cut});
  }
  EXPECT_TRUE(A.Overrun());
  EXPECT_TRUE(B.Overrun());
}

// ----- Elements -----

bool IsPcm(TSliceKind Kind, uint32_t Value) {
  switch (Kind) {
    case TSliceKind::I:
      return Value == 25;
    case TSliceKind::SI:
      return Value == 26;
    case TSliceKind::P:
    case TSliceKind::SP:
      return Value == 30;
    case TSliceKind::B:
      return Value == 48;
  }
  return false;
}

// An I_PCM type ends with the terminate bin: its samples (two bytes here)
// start at the next byte, and the engine starts again after them.
TStep MbTypeStep(TSliceKind Kind, uint32_t Value, int Inc, int SuffixInc = 0) {
  // Two sample bytes stand in for the PCM payload; the reader skips them with Restart.
  constexpr uint8_t kSamples[2] = {0xFF, 0x00};
  // The two lambdas are separate copies, so the byte offset the encode side records is shared
  // through a pointer for the check side to read.
  auto PcmByte = std::make_shared<int32_t>(-1);
  return {"mb_type " + std::to_string(Value) + " kind " + std::to_string(static_cast<int>(Kind)),
          [=](TCabacEncoder& E) {
            EncodeMbType(E, Kind, Value, Inc, SuffixInc);
            if (!IsPcm(Kind, Value)) return;
            // After the flush the samples start at a zero-padded byte boundary. InitEncoder then
            // restarts the engine, including the dropped first bit.
            E.Out.align_zero();
            *PcmByte = static_cast<int32_t>(E.Out.data().size());
            for (uint8_t Sample : kSamples) E.Out.u(8, Sample);
            E.InitEncoder();
          },
          [=](TCabacReader& R) {
            // For SI the reader takes both increments packed into one argument: the prefix one in
            // bits 0..1 and the suffix one from bit 2.
            EXPECT_EQ(Cabac_mb_type(R, Kind, Kind == TSliceKind::SI ? Inc | SuffixInc << 2 : Inc), Value);
            if (!IsPcm(Kind, Value)) return;
            EXPECT_EQ(R.BytePositionAfterTerminate(), *PcmByte);
            // Reading restarts two bytes past the terminate, just after the samples.
            R.Restart(R.BytePositionAfterTerminate() + 2);
          }};
}

TEST(CabacElements, MbTypesOfEverySliceKind) {
  std::vector<TStep> Steps;
  for (uint32_t v = 0; v <= 25; ++v) Steps.push_back(MbTypeStep(TSliceKind::I, v, static_cast<int>(v % 3)));
  for (uint32_t v = 0; v <= 26; ++v)
    Steps.push_back(MbTypeStep(TSliceKind::SI, v, static_cast<int>(v % 3), 2 - static_cast<int>(v % 3)));
  for (uint32_t v = 0; v <= 30; ++v) {
    if (v == 4) continue;  // P_8x8ref0 has no bin string
    // Odd values go through P and even ones through SP, so both kinds share the P path.
    Steps.push_back(MbTypeStep(v % 2 ? TSliceKind::P : TSliceKind::SP, v, 0));
  }
  for (uint32_t v = 0; v <= 48; ++v) Steps.push_back(MbTypeStep(TSliceKind::B, v, static_cast<int>(v % 3)));
  for (bool B : {false, true})
    for (uint32_t v = 0; v < (B ? 13u : 4u); ++v)
      Steps.push_back({"sub_mb_type " + std::to_string(v), [=](TCabacEncoder& E) { EncodeSubMbType(E, B, v); },
                       [=](TCabacReader& R) { EXPECT_EQ(Cabac_sub_mb_type(R, B), v); }});
  for (const TInitSet& Set : kInitSets) {
    SCOPED_TRACE(testing::Message() << "intra " << Set.Intra << " idc " << Set.Idc);
    // One lead byte checks that element decoding starts at a nonzero byte offset.
    RoundTrip(Steps, Set.Intra, Set.Idc, Set.QP, 1);
  }
}

TEST(CabacElements, MacroblockElements) {
  std::vector<TStep> Steps;
  for (int Inc = 0; Inc < 3; ++Inc) {
    // Skip flags use base 11 in P and 24 in B, each with both values at every increment.
    for (bool B : {false, true})
      for (uint32_t v : {0u, 1u})
        Steps.push_back({"mb_skip_flag", [=](TCabacEncoder& E) { E.Decision((B ? 24 : 11) + Inc, v); },
                         [=](TCabacReader& R) { EXPECT_EQ(Cabac_mb_skip_flag(R, B, Inc), v); }});
    Steps.push_back({"mb_field_decoding_flag", [=](TCabacEncoder& E) { E.Decision(70 + Inc, Inc != 1); },
                     [=](TCabacReader& R) { EXPECT_EQ(Cabac_mb_field_decoding_flag(R, Inc), Inc != 1 ? 1u : 0u); }});
    Steps.push_back({"transform_size_8x8_flag", [=](TCabacEncoder& E) { E.Decision(399 + Inc, Inc == 1); },
                     [=](TCabacReader& R) { EXPECT_EQ(Cabac_transform_size_8x8_flag(R, Inc), Inc == 1 ? 1u : 0u); }});
  }
  // The values include both signs, zero and counts large enough to reach context 63 many times.
  for (int32_t v : {0, 1, -1, 2, -2, 7, -13, 25, -26, 43, -44})
    for (int Inc : {0, 1})
      Steps.push_back({"mb_qp_delta " + std::to_string(v), [=](TCabacEncoder& E) { EncodeMbQpDelta(E, v, Inc); },
                       [=](TCabacReader& R) { EXPECT_EQ(Cabac_mb_qp_delta(R, Inc), v); }});
  for (uint32_t Mode = 0; Mode < 8; ++Mode) {
    Steps.push_back({"prev_intra_pred_mode_flag", [=](TCabacEncoder& E) { E.Decision(68, Mode & 1); },
                     [=](TCabacReader& R) { EXPECT_EQ(Cabac_prev_intra_pred_mode_flag(R), Mode & 1); }});
    // Three bins on context 69 give modes 0..7.
    Steps.push_back({"rem_intra_pred_mode " + std::to_string(Mode),
                     [=](TCabacEncoder& E) {
                       // Fixed length, least significant bin first.
                       for (int b = 0; b < 3; ++b) E.Decision(69, (Mode >> b) & 1);
                     },
                     [=](TCabacReader& R) { EXPECT_EQ(Cabac_rem_intra_pred_mode(R), Mode); }});
  }
  // Mode 3 is "111" with no closing 0, because cMax is reached. Bin 0 uses 64 + Inc and later bins
  // use 67.
  for (uint32_t Mode = 0; Mode < 4; ++Mode)
    for (int Inc = 0; Inc < 3; ++Inc)
      Steps.push_back({"intra_chroma_pred_mode " + std::to_string(Mode),
                       [=](TCabacEncoder& E) {
                         // Truncated unary, cMax 3.
                         for (uint32_t b = 0; b < std::min(Mode + 1, 3u); ++b)
                           E.Decision(b == 0 ? 64 + Inc : 67, b < Mode);
                       },
                       [=](TCabacReader& R) { EXPECT_EQ(Cabac_intra_chroma_pred_mode(R, Inc), Mode); }});
  for (uint32_t v : {0u, 1u, 2u, 3u, 5u, 31u, 63u})
    for (int Inc = 0; Inc < 4; ++Inc)
      Steps.push_back({"ref_idx " + std::to_string(v), [=](TCabacEncoder& E) { EncodeUnary(E, v, 54 + Inc, 58, 59); },
                       [=](TCabacReader& R) { EXPECT_EQ(Cabac_ref_idx(R, Inc), v); }});
  // The values reach the suffix boundary exactly (9 and -9), long suffixes, and both ends of a
  // 16-bit range.
  for (int32_t v : {0, 1, -1, 2, 8, -8, 9, -9, 10, 16, 17, -24, 25, 100, -1000, 5000, 32767, -32768})
    for (int Component : {0, 1})
      for (int Inc = 0; Inc < 3; ++Inc)
        Steps.push_back({"mvd " + std::to_string(v), [=](TCabacEncoder& E) { EncodeMvd(E, Component, v, Inc); },
                         [=](TCabacReader& R) { EXPECT_EQ(Cabac_mvd(R, Component, Inc), v); }});
  // The flag is coded at the frame offsets for every category and increment, with values spread by
  // (Cat + Inc) % 3.
  for (int Cat = 0; Cat < 14; ++Cat)
    for (int Inc = 0; Inc < 4; ++Inc)
      Steps.push_back(
          {"coded_block_flag cat " + std::to_string(Cat),
           [=](TCabacEncoder& E) { E.Decision(ResidualOffsets(Cat, false).Cbf + Inc, (Cat + Inc) % 3 != 0); },
           [=](TCabacReader& R) { EXPECT_EQ(Cabac_coded_block_flag(R, Cat, Inc), (Cat + Inc) % 3 != 0 ? 1u : 0u); }});
  for (const TInitSet& Set : kInitSets) {
    SCOPED_TRACE(testing::Message() << "intra " << Set.Intra << " idc " << Set.Idc);
    RoundTrip(Steps, Set.Intra, Set.Idc, Set.QP, 2);
  }
}

TStep BlockStep(const TBlock& B) {
  return {"block cat " + std::to_string(B.Cat) + (B.Field ? " field" : " frame"),
          [=](TCabacEncoder& E) { EncodeResidual(E, B); },
          [=](TCabacReader& R) {
            // Stale values beyond the block show that the whole block is written.
            std::vector<int32_t> Got(B.MaxNumCoeff, 12345);
            // The count returned must equal the number of nonzero levels, and every position,
            // including zeros, must come back written.
            const int Count = Cabac_residual_block(R, B.Cat, B.Field, B.StartIdx, B.EndIdx, B.MaxNumCoeff, Got.data());
            EXPECT_EQ(Got, B.Levels);
            EXPECT_EQ(Count, static_cast<int>(
                                 std::count_if(B.Levels.begin(), B.Levels.end(), [](int32_t L) { return L != 0; })));
          }};
}

TEST(CabacElements, ResidualBlocks) {
  std::vector<TStep> Steps;
  // Hand-made blocks at the edges: one coefficient at the end (inferred
  // significant), one at the start, levels past the TU prefix and far past it.
  auto Block = [](int Cat, bool Field, int Start, int End, int Max, std::vector<std::pair<int, int32_t>> At) {
    // Levels start at zero, and only the listed positions get values.
    TBlock B{Cat, Field, Start, End, Max, std::vector<int32_t>(Max, 0)};
    for (auto [i, L] : At) B.Levels[i] = L;
    return B;
  };
  Steps.push_back(BlockStep(Block(2, false, 0, 15, 16, {{15, 1}})));
  Steps.push_back(BlockStep(Block(2, false, 0, 15, 16, {{0, -1}})));
  Steps.push_back(BlockStep(Block(2, true, 0, 15, 16, {{0, 15}, {1, -16}, {3, 1}, {7, -3000}, {15, 2}})));
  Steps.push_back(BlockStep(Block(0, false, 0, 15, 16, {{0, 40}, {1, -2}, {2, 1}, {5, 1}, {9, -1}})));
  Steps.push_back(BlockStep(Block(1, true, 0, 14, 15, {{0, 1}, {13, -1}, {14, 3}})));
  Steps.push_back(BlockStep(Block(3, false, 0, 3, 4, {{0, 5}, {1, -1}, {2, 1}, {3, -1}})));
  // 100000 makes the Exp-Golomb suffix run to a high order.
  Steps.push_back(BlockStep(Block(3, false, 0, 7, 8, {{0, 2}, {2, -1}, {4, 3}, {5, 1}, {7, 100000}})));
  // 4:2:2 chroma DC with more than four levels above 1: its level contexts
  // stop one short of the other blocks'.
  Steps.push_back(
      BlockStep(Block(3, false, 0, 7, 8, {{0, 3}, {1, -4}, {2, 5}, {3, 2}, {4, -2}, {5, 7}, {6, 2}, {7, 9}})));
  Steps.push_back(BlockStep(Block(4, false, 0, 14, 15, {{3, -7}})));
  Steps.push_back(BlockStep(Block(5, false, 0, 63, 64, {{0, 3}, {1, 1}, {20, -2}, {62, 1}})));
  Steps.push_back(BlockStep(Block(5, true, 0, 63, 64, {{5, 1}, {63, -9}})));
  Steps.push_back(BlockStep(Block(9, true, 0, 63, 64, {{0, -1}, {33, 14}, {47, 2}})));
  Steps.push_back(BlockStep(Block(13, false, 0, 63, 64, {{1, 1}, {2, 1}, {61, -1}})));
  // Scalable slices read part of a block: startIdx and endIdx inside it.
  Steps.push_back(BlockStep(Block(2, false, 3, 9, 16, {{3, 2}, {8, -1}})));
  Steps.push_back(BlockStep(Block(5, false, 10, 40, 64, {{12, 1}, {40, 4}})));

  // Dense blocks of every category: levels mostly small, some past 15, so
  // the level contexts run through every count of ones and greater ones.
  TNumbers N(77);
  for (int Cat = 0; Cat < 14; ++Cat) {
    for (bool Field : {false, true}) {
      const bool Is8x8 = Cat == 5 || Cat == 9 || Cat == 13;
      const bool Ac = Cat == 1 || Cat == 4 || Cat == 7 || Cat == 11;
      // Category 3 gets 8 coefficients in field blocks and 4 in frame blocks, so both divisors of
      // its significance rule are used. Categories 1, 4, 7 and 11 hold 15.
      const int Max = Is8x8 ? 64 : Cat == 3 ? (Field ? 8 : 4) : Ac ? 15 : 16;
      TBlock B{Cat, Field, 0, Max - 1, Max, std::vector<int32_t>(Max, 0)};
      for (int i = 0; i < Max; ++i) {
        const uint32_t r = N.Below(10);
        // 40 % zeros, 30 % ones, 20 % magnitudes 2..14 and 10 % magnitudes 15..514, which go past
        // the TU prefix of 14.
        const int32_t Mag = r < 4   ? 0
                            : r < 7 ? 1
                            : r < 9 ? 2 + static_cast<int32_t>(N.Below(13))
                                    : 15 + static_cast<int32_t>(N.Below(500));
        B.Levels[i] = N.Below(2) ? -Mag : Mag;
      }
      // EncodeResidual needs at least one nonzero level.
      if (std::all_of(B.Levels.begin(), B.Levels.end(), [](int32_t L) { return L == 0; })) B.Levels[0] = 1;
      Steps.push_back(BlockStep(B));
    }
  }
  for (const TInitSet& Set : kInitSets) {
    SCOPED_TRACE(testing::Message() << "intra " << Set.Intra << " idc " << Set.Idc);
    RoundTrip(Steps, Set.Intra, Set.Idc, Set.QP);
  }
}

TEST(CabacElements, OverlongCodesStopOutOfRange) {
  // Runs of 1 bins longer than any legal value: each unbounded code stops at
  // its limit with a value outside the element's range.
  struct TCase {
    const char* What;
    std::function<void(TCabacEncoder&)> Encode;
    std::function<void(TCabacReader&)> Check;
  };
  // The reader stops ref_idx at a count of 64. For mb_qp_delta, -50 is what EncodeMbQpDelta's
  // mapping gives for a count of 100 (even counts are -count / 2).
  const TCase kCases[] = {
      {"ref_idx",
       [](TCabacEncoder& E) {
         for (int b = 0; b < 100; ++b) E.Decision(b == 0 ? 54 : b == 1 ? 58 : 59, 1);
       },
       [](TCabacReader& R) { EXPECT_EQ(Cabac_ref_idx(R, 0), 64u); }},
      {"mb_qp_delta",
       [](TCabacEncoder& E) {
         for (int b = 0; b < 150; ++b) E.Decision(b == 0 ? 60 : b == 1 ? 62 : 63, 1);
       },
       [](TCabacReader& R) { EXPECT_EQ(Cabac_mb_qp_delta(R, 0), -50); }},
      {"mvd",
       [](TCabacEncoder& E) {
         for (int b = 0; b < 9; ++b) E.Decision(40 + (b == 0 ? 0 : std::min(b + 2, 6)), 1);
         for (int b = 0; b < 60; ++b) E.Bypass(1);
       },
       // Prefix 9, then an order-3 suffix stopped at order 24 with 24 bits of 1s.
       [](TCabacReader& R) { EXPECT_EQ(Cabac_mvd(R, 0, 0), -(9 + ((1 << 24) - 8) + ((1 << 24) - 1))); }},
      {"coeff_abs_level_minus1",
       [](TCabacEncoder& E) {
         // 134 is 105 + 29, the significance base of category 2 in a frame at position 0. 195 is
         // 166 + 29 for the last flag.
         E.Decision(134, 1);  // significant_coeff_flag[0] of a 4x4 luma block
         E.Decision(195, 1);  // last_significant_coeff_flag[0]
         // Bin 0 uses 227 + 20 + 1, since the count of ones is 0. The other thirteen prefix bins
         // use 227 + 20 + 5.
         for (int b = 0; b < 14; ++b) E.Decision(b == 0 ? 248 : 252, 1);
         for (int b = 0; b < 60; ++b) E.Bypass(1);
       },
       [](TCabacReader& R) {
         std::vector<int32_t> Levels(16);
         EXPECT_EQ(Cabac_residual_block(R, 2, false, 0, 15, 16, Levels.data()), 1);
         // The value is a prefix of 14, two 24-bit suffix parts, and 1 more to turn abs minus 1
         // into a magnitude. The next bypass 1 is read as a negative sign.
         EXPECT_EQ(Levels[0], -(14 + ((1 << 24) - 1) + ((1 << 24) - 1) + 1));
       }},
  };
  for (const TCase& C : kCases) {
    SCOPED_TRACE(C.What);
    TCabacEncoder E(false, 0, 26);
    C.Encode(E);
    E.Terminate(1);
    const TDecoded D = Finish(E);
    TCabacReader R;
    // A stream long enough to cover the stopped code must not overrun, so the reader stops without
    // reading past the end.
    R.Start(D.Buffer.data(), D.Size, 0, false, 0, 26);
    C.Check(R);
    EXPECT_FALSE(R.Overrun());
  }
}

}  // namespace
}  // namespace velarin
