// residual( ), residual_luma( ) and the choice of residual_block( ) (7.3.5.3).
#include <algorithm>

#include "slice_data/cabac_elements.h"
#include "slice_data/macroblock_reader.h"
#include "slice_data/residual_block_cavlc.h"

namespace velarin {

namespace {

// ctxBlockCat of the luma-like blocks of component 0 (Y), 1 (Cb) and 2 (Cr)
// of 4:4:4: Intra16x16DCLevel, Intra16x16ACLevel, LumaLevel4x4, LumaLevel8x8.
struct TLumaCats {
  int Dc, Ac, Level4x4, Level8x8;
};
// Indexed by component; chroma DC and AC of 4:2:0 and 4:2:2 use the two categories below instead.
constexpr TLumaCats kLumaCats[3] = {{0, 1, 2, 5}, {6, 7, 8, 9}, {10, 11, 12, 13}};
constexpr int kChromaDcCat = 3;
constexpr int kChromaAcCat = 4;

// The array each ctxBlockCat's levels go to.
constexpr const char* kBlockNames[14] = {
    "Intra16x16DCLevel",   "Intra16x16ACLevel",   "LumaLevel4x4", "ChromaDCLevel", "ChromaACLevel",
    "LumaLevel8x8",        "CbIntra16x16DCLevel", "CbIntra16x16ACLevel", "CbLevel4x4", "CbLevel8x8",
    "CrIntra16x16DCLevel", "CrIntra16x16ACLevel", "CrLevel4x4",   "CrLevel8x8"};

bool IsDcCat(int Cat) { return Cat == 0 || Cat == 6 || Cat == 10; }
bool Is8x8Cat(int Cat) { return Cat == 5 || Cat == 9 || Cat == 13; }

}  // namespace

// Luma comes first, then the DC blocks of both Cb and Cr, then all their AC blocks, in the order
// of residual( ). ChromaArrayType 0 reads no chroma, and 3 reads Cb and Cr as two more luma-like
// components.
void TMacroblockReader::Residual(TMacroblock& Mb, int startIdx, int endIdx) {
  ResidualLuma(Mb, 0, startIdx, endIdx);
  if (FChromaArrayType == 1 || FChromaArrayType == 2) {
    const int numC8x8 = FChromaArrayType == 1 ? 1 : 2;
    // The chroma part of coded_block_pattern: 1 or 2 codes DC, and only 2 codes AC as well.
    const uint32_t chroma = Mb.coded_block_pattern >> 4;
    // A chroma DC block has 4 * numC8x8 coefficients, 4 for 4:2:0 and 8 for 4:2:2, and is read
    // only when the scan starts at 0.
    for (int c = 0; c < 2 && !FOut->Failed; ++c)
      if ((chroma & 3) != 0 && startIdx == 0) ResidualBlock(kChromaDcCat, c, 0, 0, 4 * numC8x8 - 1, 4 * numC8x8);
    // AC blocks leave out the DC coefficient, so the range shifts down by one within 15
    // coefficients: startIdx 0, endIdx 15 becomes 0..14.
    for (int c = 0; c < 2; ++c)
      for (int b = 0; b < 4 * numC8x8 && !FOut->Failed; ++b)
        if ((chroma & 2) != 0) ResidualBlock(kChromaAcCat, c, b, std::max(0, startIdx - 1), endIdx - 1, 15);
  } else if (FChromaArrayType == 3) {
    ResidualLuma(Mb, 1, startIdx, endIdx);
    ResidualLuma(Mb, 2, startIdx, endIdx);
  }
}

// Each of the four low coded_block_pattern bits codes one 8x8 quadrant. The Intra16x16 DC block is
// read whatever those bits say, as long as the scan starts at 0.
void TMacroblockReader::ResidualLuma(TMacroblock& Mb, int Component, int startIdx, int endIdx) {
  const TLumaCats& cats = kLumaCats[Component];
  const bool intra16x16 = IsIntra16x16(Mb.mb_type);
  if (startIdx == 0 && intra16x16) ResidualBlock(cats.Dc, Component, 0, 0, 15, 16);
  const uint32_t luma = Mb.coded_block_pattern & 15;
  for (int b8 = 0; b8 < 4 && !FOut->Failed; ++b8) {
    if ((luma & (1u << b8)) == 0) continue;
    if (Mb.transform_size_8x8_flag && FCabacMode) {
      // A CABAC 8x8 block holds 64 coefficients, and the 4x4 scan range is scaled by four onto it:
      // 0..15 becomes 0..63.
      ResidualBlock(cats.Level8x8, Component, b8, 4 * startIdx, 4 * endIdx + 3, 64);
      continue;
    }
    // CAVLC reads an 8x8 block as four interleaved 4x4 ones.
    for (int b4 = 0; b4 < 4 && !FOut->Failed; ++b4) {
      // Intra16x16 AC blocks leave out the DC, so they take 15 coefficients with the range shifted
      // as for chroma AC.
      if (intra16x16)
        ResidualBlock(cats.Ac, Component, b8 * 4 + b4, std::max(0, startIdx - 1), endIdx - 1, 15);
      else
        ResidualBlock(cats.Level4x4, Component, b8 * 4 + b4, startIdx, endIdx, 16);
    }
  }
}

// Reads one block with CAVLC or CABAC, tells the sink, and stores the block's coefficient count
// both in the macroblock record and in the neighbour state. Returns the count; after a CAVLC
// failure it returns 0 and stores nothing.
int TMacroblockReader::ResidualBlock(int Cat, int Component, int Block, int startIdx, int endIdx, int maxNumCoeff) {
  const int64_t at = BitPosition();
  int count = 0;
  if (!FCabacMode) {
    TCavlcBlock block;
    // Cb and Cr of 4:4:4 use the chroma bit depth although they are read as luma-like blocks.
    const bool chroma = Cat == kChromaDcCat || Cat == kChromaAcCat || (FChromaArrayType == 3 && Component > 0);
    if (const char* error = Read_residual_block_cavlc(Bits(), NC(Cat, Component, Block), startIdx, endIdx, maxNumCoeff,
                                                      chroma ? FBitDepthC : FBitDepthY, FCoeff, block)) {
      Fail(error, "9.2");
      return 0;
    }
    count = block.TotalCoeff;
  } else {
    bool coded = true;
    // Outside 4:4:4, an 8x8 CABAC block has no coded_block_flag and counts as coded.
    if (maxNumCoeff != 64 || FChromaArrayType == 3)
      coded = Cabac_coded_block_flag(FCabac, Cat, CodedBlockFlagInc(Cat, Component, Block)) != 0;
    if (coded)
      count = Cabac_residual_block(FCabac, Cat, FMb->field, startIdx, endIdx, maxNumCoeff, FCoeff);
  }
  if (FSink != nullptr) {
    const bool chroma = Cat == kChromaDcCat || Cat == kChromaAcCat;
    // Chroma elements are indexed by component and block, and DC blocks give -1 in place of a
    // block.
    if (chroma)
      Note(kBlockNames[Cat], count, at, Component, Cat == kChromaAcCat ? Block : -1);
    else
      Note(kBlockNames[Cat], count, at, IsDcCat(Cat) ? -1 : Block);
    // Only the block's scan range startIdx..endIdx is handed on.
    if (count > 0 && !FOut->Failed) FSink->Levels(FCoeff + startIdx, endIdx - startIdx + 1);
  }
  // Counts are stored in bytes, capped at 255.
  const uint8_t stored = static_cast<uint8_t>(std::min(count, 255));
  if (Cat == kChromaDcCat) {
    // Chroma DC counts go after the slots of the three luma-like components, at 3 and 4.
    FMb->dc_total_coeff[3 + Component] = stored;
    FState->Dc[3 + Component] = stored;
  } else if (Cat == kChromaAcCat) {
    FMb->chroma_ac_total_coeff[Component][Block] = stored;
    FState->ChromaAc[Component][Block] = stored;
  } else if (IsDcCat(Cat)) {
    FMb->dc_total_coeff[Component] = stored;
    FState->Dc[Component] = stored;
  } else if (Is8x8Cat(Cat)) {
    // An 8x8 count is recorded once in the macroblock, at its first 4x4 block. The state gets it
    // in all four 4x4 slots the block covers: block 2 fills slots 8 to 11.
    FMb->total_coeff[Component][4 * Block] = stored;
    std::fill_n(&FState->Coeffs[Component][4 * Block], 4, stored);
  } else {
    FMb->total_coeff[Component][Block] = stored;
    FState->Coeffs[Component][Block] = stored;
  }
  return count;
}

}  // namespace velarin
