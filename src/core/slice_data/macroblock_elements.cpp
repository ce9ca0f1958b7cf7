// The macroblock-level elements under either coder: Exp-Golomb and fixed
// codes for CAVLC, binarisations with neighbour-derived context increments
// (9.3.3.1.1) for CABAC, and nC of CAVLC's residual blocks (9.2.1).
#include <array>

#include "slice_data/cabac_elements.h"
#include "slice_data/macroblock_reader.h"

namespace velarin {

namespace {

// coded_block_pattern of a codeNum (Table 9-4): with chroma (ChromaArrayType
// 1 or 2) and without, for intra (Intra_4x4, Intra_8x8) and inter macroblocks.
constexpr uint8_t kIntraCbp[48] = {47, 31, 15, 0,  23, 27, 29, 30, 7,  11, 13, 14, 39, 43, 45, 46,
                                   16, 3,  5,  10, 12, 19, 21, 26, 28, 35, 37, 42, 44, 1,  2,  4,
                                   8,  17, 18, 20, 24, 6,  9,  22, 25, 32, 33, 34, 36, 40, 38, 41};
constexpr uint8_t kInterCbp[48] = {0,  16, 1,  2,  4,  8,  32, 3,  5,  10, 12, 15, 47, 7,  11, 13,
                                   14, 6,  9,  31, 35, 37, 42, 44, 33, 34, 36, 40, 39, 43, 45, 46,
                                   17, 18, 20, 24, 19, 21, 26, 28, 23, 27, 29, 30, 22, 25, 38, 41};
constexpr uint8_t kIntraCbpNoChroma[16] = {15, 0, 7, 11, 13, 14, 3, 5, 10, 12, 1, 2, 4, 8, 6, 9};
constexpr uint8_t kInterCbpNoChroma[16] = {0, 1, 2, 4, 8, 3, 5, 10, 12, 15, 7, 11, 13, 14, 6, 9};

// 4x4 luma block index (6.4.3) and its upper-left sample.
constexpr int LumaBlockAt(int x, int y) { return 8 * (y / 8) + 4 * (x / 8) + 2 * ((y % 8) / 4) + (x % 8) / 4; }
constexpr int LumaBlockX(int Block) { return 8 * ((Block / 4) % 2) + 4 * (Block % 2); }
constexpr int LumaBlockY(int Block) { return 8 * (Block / 8) + 4 * ((Block % 4) / 2); }

bool IsDcCat(int Cat) { return Cat == 0 || Cat == 6 || Cat == 10; }
bool Is8x8Cat(int Cat) { return Cat == 5 || Cat == 9 || Cat == 13; }
// The luma-like 4x4 blocks (Intra16x16AC and Level4x4 of any component).
bool Is4x4Cat(int Cat) { return Cat != 3 && Cat != 4 && !IsDcCat(Cat) && !Is8x8Cat(Cat); }

// The 4x4 blocks left of ([0]) and above ([1]) each 4x4 block when they lie
// in the same macroblock, else -1: most blocks' neighbours are read there,
// without the derivations of 6.4.11.4.
constexpr auto kInsideNeighbour = [] {
  std::array<std::array<int8_t, 16>, 2> n{};
  for (int b = 0; b < 16; ++b) {
    const int x = LumaBlockX(b);
    const int y = LumaBlockY(b);
    n[0][static_cast<size_t>(b)] = static_cast<int8_t>(x > 0 ? LumaBlockAt(x - 4, y) : -1);
    n[1][static_cast<size_t>(b)] = static_cast<int8_t>(y > 0 ? LumaBlockAt(x, y - 4) : -1);
  }
  return n;
}();

}  // namespace

bool TMacroblockReader::MbSkipFlag() {
  const TMbState* a = FN.MbA();
  const TMbState* b = FN.MbB();
  const int inc = (a != nullptr && !IsSkip(a->Type)) + (b != nullptr && !IsSkip(b->Type));
  return Cabac_mb_skip_flag(FCabac, FKind == TSliceKind::B, inc) != 0;
}

bool TMacroblockReader::FieldDecodingFlag() {
  if (!FCabacMode) return FBits.Read1BitDW() != 0;
  const TMbState* a = FN.PairA();
  const TMbState* b = FN.PairB();
  return Cabac_mb_field_decoding_flag(FCabac, (a != nullptr && a->Field) + (b != nullptr && b->Field)) != 0;
}

uint32_t TMacroblockReader::MbTypeValue() {
  if (!FCabacMode) return FBits.Read_ue();
  const TMbState* a = FN.MbA();
  const TMbState* b = FN.MbB();
  // Which neighbours add to the first bin's context: any but I_NxN (and SI
  // for SI's prefix) in I slices; any but B_Skip and B_Direct_16x16 in B slices.
  auto counts = [&](const TMbState* n, bool Prefix) {
    if (n == nullptr) return 0;
    switch (FKind) {
      case TSliceKind::B:
        return n->Type != TMbType::B_Skip && n->Type != TMbType::B_Direct_16x16 ? 1 : 0;
      case TSliceKind::SI:
        return Prefix ? (n->Type != TMbType::SI ? 1 : 0) : (n->Type != TMbType::I_NxN ? 1 : 0);
      default:
        return n->Type != TMbType::I_NxN ? 1 : 0;
    }
  };
  const int inc = counts(a, false) + counts(b, false);
  if (FKind == TSliceKind::SI) return Cabac_mb_type(FCabac, FKind, (counts(a, true) + counts(b, true)) | inc << 2);
  return Cabac_mb_type(FCabac, FKind, inc);
}

uint32_t TMacroblockReader::SubMbTypeValue() {
  return FCabacMode ? Cabac_sub_mb_type(FCabac, FKind == TSliceKind::B) : FBits.Read_ue();
}

bool TMacroblockReader::Transform8x8Flag() {
  if (!FCabacMode) return FBits.Read1BitDW() != 0;
  const TMbState* a = FN.MbA();
  const TMbState* b = FN.MbB();
  return Cabac_transform_size_8x8_flag(FCabac, (a != nullptr && a->Transform8x8) + (b != nullptr && b->Transform8x8)) !=
         0;
}

uint32_t TMacroblockReader::CodedBlockPattern(bool Intra) {
  const bool chroma = FChromaArrayType == 1 || FChromaArrayType == 2;
  if (!FCabacMode) {
    const uint32_t code = FBits.Read_ue();
    if (code >= (chroma ? 48u : 16u)) {
      Fail("coded_block_pattern: codeNum outside Table 9-4", "9.1.2");
      return 0;
    }
    if (chroma) return Intra ? kIntraCbp[code] : kInterCbp[code];
    return Intra ? kIntraCbpNoChroma[code] : kInterCbpNoChroma[code];
  }
  // Prefix: one bin per 8x8 luma block; a neighbouring block counts when it
  // has no coefficients (an unavailable or I_PCM macroblock counts as coded).
  uint32_t luma = 0;
  for (int b8 = 0; b8 < 4; ++b8) {
    const int x = 8 * (b8 % 2);
    const int y = 8 * (b8 / 2);
    auto term = [&](const TNeighbour& n) {
      if (n.Mb == nullptr) return 0;
      const int b8n = 2 * (n.yW / 8) + n.xW / 8;
      const uint32_t bits = n.Mb == FState ? luma : n.Mb->Cbp;
      return ((bits >> b8n) & 1) == 0 ? 1 : 0;
    };
    const int inc = term(FN.Locate(x - 1, y, 16, 16)) + 2 * term(FN.Locate(x, y - 1, 16, 16));
    luma |= FCabac.Decision(73 + inc) << b8;
  }
  if (!chroma) return luma;
  const TMbState* a = FN.MbA();
  const TMbState* b = FN.MbB();
  auto chromaOf = [](const TMbState* n) { return n == nullptr ? 0u : static_cast<uint32_t>(n->Cbp >> 4); };
  const int inc0 = (chromaOf(a) != 0) + 2 * (chromaOf(b) != 0);
  if (FCabac.Decision(77 + inc0) == 0) return luma;
  const int inc1 = (chromaOf(a) == 2) + 2 * (chromaOf(b) == 2);
  return luma | (1 + FCabac.Decision(77 + 4 + inc1)) << 4;
}

int32_t TMacroblockReader::MbQpDelta() {
  return FCabacMode ? Cabac_mb_qp_delta(FCabac, FPrevQpDeltaNonZero ? 1 : 0) : FBits.Read_se();
}

uint32_t TMacroblockReader::PrevIntraPredModeFlag() {
  return FCabacMode ? Cabac_prev_intra_pred_mode_flag(FCabac) : FBits.Read1BitDW();
}

uint32_t TMacroblockReader::RemIntraPredMode() {
  return FCabacMode ? Cabac_rem_intra_pred_mode(FCabac) : FBits.Read3BitsDW();
}

uint32_t TMacroblockReader::IntraChromaPredMode() {
  if (!FCabacMode) return FBits.Read_ue();
  const TMbState* a = FN.MbA();
  const TMbState* b = FN.MbB();
  return Cabac_intra_chroma_pred_mode(
      FCabac, (a != nullptr && a->IntraChromaPredMode != 0) + (b != nullptr && b->IntraChromaPredMode != 0));
}

uint32_t TMacroblockReader::RefIdxValue(int List, int x, int y, uint32_t Max) {
  if (!FCabacMode) {
    // te(v): one inverted bit when the largest value is 1.
    if (Max == 1) return FBits.Read1BitDW() ^ 1u;
    return FBits.Read_ue();
  }
  auto term = [&](const TNeighbour& n) {
    if (n.Mb == nullptr || IsSkip(n.Mb->Type) || IsIntra(n.Mb->Type)) return 0;
    // A field neighbour of a frame macroblock numbers field references, two per frame.
    const int limit = FMbaff && !FState->Field && n.Mb->Field ? 1 : 0;
    return n.Mb->RefIdx[List][2 * (n.yW / 8) + n.xW / 8] > limit ? 1 : 0;
  };
  return Cabac_ref_idx(FCabac, term(FN.Locate(x - 1, y, 16, 16)) + 2 * term(FN.Locate(x, y - 1, 16, 16)));
}

int32_t TMacroblockReader::MvdValue(int List, int Component, int x, int y) {
  if (!FCabacMode) return FBits.Read_se();
  auto magnitude = [&](const TNeighbour& n) {
    if (n.Mb == nullptr || IsSkip(n.Mb->Type) || IsIntra(n.Mb->Type)) return 0;
    int v = n.Mb->AbsMvd[List][4 * (n.yW / 4) + n.xW / 4][Component];
    if (Component == 1 && FMbaff) {
      if (!FState->Field && n.Mb->Field) v *= 2;
      if (FState->Field && !n.Mb->Field) v /= 2;
    }
    return v;
  };
  const int sum = magnitude(FN.Locate(x - 1, y, 16, 16)) + magnitude(FN.Locate(x, y - 1, 16, 16));
  return Cabac_mvd(FCabac, Component, sum < 3 ? 0 : sum > 32 ? 2 : 1);
}

// The neighbouring block of a residual block in direction A (left) or B
// (above), with the coefficient count H.264 takes from it; Available is false
// when there is no such block.
int TMacroblockReader::BlockCountOf(const TNeighbour& N, int Cat, int Component, bool& Available) const {
  Available = N.Mb != nullptr;
  if (!Available) return 0;
  // With data partitioning and constrained intra prediction, an intra
  // macroblock does not look at inter neighbours' residual.
  if (FPartitioned && FPPS->constrained_intra_pred_flag != 0 && IsIntra(FState->Type) && !IsIntra(N.Mb->Type)) return 0;
  if (Cat == 3) return N.Mb->Dc[3 + Component];
  if (Cat == 4) return N.Mb->ChromaAc[Component][2 * (N.yW / 4) + N.xW / 4];
  if (IsDcCat(Cat)) return N.Mb->Dc[Component];
  const int count = N.Mb->Coeffs[Component][LumaBlockAt(N.xW, N.yW)];
  if (Is8x8Cat(Cat) && N.Mb->Type != TMbType::I_PCM && !N.Mb->Transform8x8) return 0;
  return count;
}

int TMacroblockReader::NC(int Cat, int Component, int Block) const {
  if (Cat == 3) return FChromaArrayType == 1 ? -1 : -2;
  if (Is4x4Cat(Cat)) {
    const int left = kInsideNeighbour[0][static_cast<size_t>(Block)];
    const int above = kInsideNeighbour[1][static_cast<size_t>(Block)];
    if (left >= 0 && above >= 0) return (FState->Coeffs[Component][left] + FState->Coeffs[Component][above] + 1) >> 1;
  }
  TNeighbour a, b;
  if (Cat == 4) {
    const int x = 4 * (Block % 2);
    const int y = 4 * (Block / 2);
    a = FN.Locate(x - 1, y, FMbWidthC, FMbHeightC);
    b = FN.Locate(x, y - 1, FMbWidthC, FMbHeightC);
  } else {
    const int blk = IsDcCat(Cat) ? 0 : Block;
    a = FN.Locate(LumaBlockX(blk) - 1, LumaBlockY(blk), 16, 16);
    b = FN.Locate(LumaBlockX(blk), LumaBlockY(blk) - 1, 16, 16);
    Cat = 2;  // nC counts the neighbours' 4x4 blocks, whatever this block is
  }
  bool availableA = false, availableB = false;
  const int nA = BlockCountOf(a, Cat, Component, availableA);
  const int nB = BlockCountOf(b, Cat, Component, availableB);
  if (availableA && availableB) return (nA + nB + 1) >> 1;
  return availableA ? nA : availableB ? nB : 0;
}

int TMacroblockReader::CodedBlockFlagInc(int Cat, int Component, int Block) const {
  if (Is4x4Cat(Cat)) {
    const int left = kInsideNeighbour[0][static_cast<size_t>(Block)];
    const int above = kInsideNeighbour[1][static_cast<size_t>(Block)];
    if (left >= 0 && above >= 0)
      return (FState->Coeffs[Component][left] != 0) + 2 * (FState->Coeffs[Component][above] != 0);
  }
  TNeighbour a, b;
  if (Cat == 3 || IsDcCat(Cat)) {
    a = FN.Locate(-1, 0, 16, 16);
    b = FN.Locate(0, -1, 16, 16);
  } else if (Cat == 4) {
    const int x = 4 * (Block % 2);
    const int y = 4 * (Block / 2);
    a = FN.Locate(x - 1, y, FMbWidthC, FMbHeightC);
    b = FN.Locate(x, y - 1, FMbWidthC, FMbHeightC);
  } else {
    const int blk = Is8x8Cat(Cat) ? 4 * Block : Block;
    a = FN.Locate(LumaBlockX(blk) - 1, LumaBlockY(blk), 16, 16);
    b = FN.Locate(LumaBlockX(blk), LumaBlockY(blk) - 1, 16, 16);
  }
  const bool intra = IsIntra(FState->Type);
  auto term = [&](const TNeighbour& n) {
    bool available = false;
    const int count = BlockCountOf(n, Cat, Component, available);
    if (!available) return intra ? 1 : 0;
    if (n.Mb->Type == TMbType::I_PCM) return 1;
    return count != 0 ? 1 : 0;
  };
  return term(a) + 2 * term(b);
}

}  // namespace velarin
