/*
 * Decodes one CAVLC residual block in stages. coeff_token gives TotalCoeff and TrailingOnes,
 * ReadLevels reads the levels from the highest scan position down, and ReadRuns reads total_zeros
 * and each run_before. The main function then lays the levels into coeffLevel by their runs. Each
 * stage returns a fixed error text, and the first one stops the block; coefficients are written
 * only after every stage succeeds, so a failed block leaves coeffLevel all zero.
 */
#include "slice_data/residual_block_cavlc.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "slice_data/cavlc_tables.h"

namespace velarin {

namespace {

constexpr int kMaxCoeff = 16;
// One peek holds level_prefix and level_suffix of every level below the
// escape (level_prefix 15 and up).
constexpr int kLevelPeek = 25;

// Levels of a BitDepth-bit component lie in -2^(7 + BitDepth) .. 2^(7 + BitDepth) - 1;
// from 12 + BitDepth leading zeros on, levelCode alone is past that.
struct TLevelRange {
  int32_t Min, Max;
  int PrefixLimit;
};

// BitDepth is clamped to 8..14 first. For 8 bits the levels span -32768..32767 and PrefixLimit is
// 20; for 14 bits PrefixLimit would be 26 and is cut to the 25-bit peek.
TLevelRange LevelRange(int BitDepth) {
  const int bits = 7 + std::clamp(BitDepth, 8, 14);
  return {-(1 << bits), (1 << bits) - 1, std::min(bits + 5, kLevelPeek)};
}

const char* const kNoCoeffToken = "coeff_token: no such code";
const char* const kTooManyCoeffs = "coeff_token: more coefficients than the block holds";
const char* const kLevelRange = "level_prefix: level outside the range of the bit depth";
const char* const kNoTotalZeros = "total_zeros: no such code";
const char* const kTotalZerosPast = "total_zeros: past the block";
const char* const kNoRunBefore = "run_before: no such code";
const char* const kRunBeforePast = "run_before: past the block";

// level_prefix and level_suffix into levelCode, before the first level's +2.
// False when the level cannot fit the range.
bool ReadLevelCode(TBitStream4& Reader, int suffixLength, const TLevelRange& Range, int32_t& levelCode) {
  const uint32_t bits = Reader.NextBitsDW(kLevelPeek);
  // True when the first PrefixLimit bits of the peek are all zero, so level_prefix would reach the
  // limit. This also catches a peek that is all zeros.
  if ((bits >> (kLevelPeek - Range.PrefixLimit)) == 0) return false;
  // Shifting the peek to the top of 32 bits lets countl_zero count level_prefix, which stays below
  // PrefixLimit here.
  const int level_prefix = std::countl_zero(bits << (32 - kLevelPeek));
  int levelSuffixSize = suffixLength;
  if (level_prefix == 14 && suffixLength == 0) levelSuffixSize = 4;
  if (level_prefix >= 15) levelSuffixSize = level_prefix - 3;
  const int taken = level_prefix + 1 + levelSuffixSize;
  uint32_t level_suffix;
  // Long escape suffixes do not fit in the peek, so they are read after the prefix is dropped.
  if (taken <= kLevelPeek) {
    level_suffix = (bits >> (kLevelPeek - taken)) & ((1u << levelSuffixSize) - 1);
    Reader.DumpBits(taken);
  } else {
    Reader.DumpBits(level_prefix + 1);
    level_suffix = Reader.ReadBitsDW(levelSuffixSize);
  }
  // For example, level_prefix 2, suffixLength 1 and level_suffix 1 give levelCode 5. A prefix of
  // 16 adds (1 << 13) - 4096 = 4096 on top.
  levelCode = (std::min(15, level_prefix) << suffixLength) + static_cast<int32_t>(level_suffix);
  if (level_prefix >= 15 && suffixLength == 0) levelCode += 15;
  if (level_prefix >= 16) levelCode += (1 << (level_prefix - 3)) - 4096;
  return true;
}

// The levels in reverse scan order; suffixLength grows with them.
const char* ReadLevels(TBitStream4& Reader, const TCavlcBlock& Block, const TLevelRange& Range, int32_t* levelVal) {
  const int ones = Block.TrailingOnes;
  if (ones > 0) {
    // One read takes every trailing-one sign, with the first bit for levelVal[0]: 1 gives -1 and 0
    // gives +1.
    const uint32_t signs = Reader.ReadBitsDW(ones);
    for (int i = 0; i < ones; ++i) levelVal[i] = 1 - 2 * static_cast<int32_t>((signs >> (ones - 1 - i)) & 1);
  }
  int suffixLength = Block.TotalCoeff > 10 && ones < 3 ? 1 : 0;
  for (int i = ones; i < Block.TotalCoeff; ++i) {
    int32_t levelCode;
    if (!ReadLevelCode(Reader, suffixLength, Range, levelCode)) return kLevelRange;
    // With fewer than three trailing ones, the first other level cannot be +-1.
    if (i == ones && ones < 3) levelCode += 2;
    // Even codes give positive levels and odd codes negative ones: 0 gives 1, 1 gives -1, 5 gives
    // -3.
    levelVal[i] = levelCode % 2 == 0 ? (levelCode + 2) >> 1 : (-levelCode - 1) >> 1;
    if (levelVal[i] < Range.Min || levelVal[i] > Range.Max) return kLevelRange;
    if (suffixLength == 0) suffixLength = 1;
    // After the first level, suffixLength is at least 1. It grows by one, up to 6, when a level
    // exceeds 3 << (suffixLength - 1): a level of 4 at suffixLength 1 raises it to 2.
    if (std::abs(levelVal[i]) > (3 << (suffixLength - 1)) && suffixLength < 6) ++suffixLength;
  }
  return nullptr;
}

// runVal of each level, in the order of levelVal.
const char* ReadRuns(TBitStream4& Reader, const TCavlcBlock& Block, int blockCoeffs, int maxNumCoeff, int32_t* runVal) {
  int zerosLeft = 0;
  // A full block has no zeros, so total_zeros is absent; maxNumCoeff picks the table it is read
  // with.
  if (Block.TotalCoeff < blockCoeffs) {
    zerosLeft = Read_total_zeros(Reader, Block.TotalCoeff, maxNumCoeff);
    if (zerosLeft < 0) return kNoTotalZeros;
    if (Block.TotalCoeff + zerosLeft > blockCoeffs) return kTotalZerosPast;
  }
  for (int i = 0; i < Block.TotalCoeff - 1; ++i) {
    runVal[i] = 0;
    // Once no zeros are left, no run_before is coded and the remaining runs are 0.
    if (zerosLeft > 0) {
      runVal[i] = Read_run_before(Reader, zerosLeft);
      if (runVal[i] < 0) return kNoRunBefore;
      if (runVal[i] > zerosLeft) return kRunBeforePast;
      zerosLeft -= runVal[i];
    }
  }
  // The last level, lowest in scan order, takes every zero still left.
  runVal[Block.TotalCoeff - 1] = zerosLeft;
  return nullptr;
}

}  // namespace

const char* Read_residual_block_cavlc(TBitStream4& Reader, int nC, int startIdx, int endIdx, int maxNumCoeff,
                                      int BitDepth, int32_t* coeffLevel, TCavlcBlock& Block) {
  // Cleared first so that any early return leaves zeros rather than stale coefficients.
  std::fill_n(coeffLevel, maxNumCoeff, 0);
  Block = {};
  const int coeff_token = Read_coeff_token(Reader, nC);
  if (coeff_token < 0) return kNoCoeffToken;
  // coeff_token carries TotalCoeff above its two low bits and TrailingOnes in them.
  Block.TotalCoeff = coeff_token >> 2;
  Block.TrailingOnes = coeff_token & 3;
  const int blockCoeffs = endIdx - startIdx + 1;
  // Keeps TotalCoeff within the block's scan range.
  if (Block.TotalCoeff > blockCoeffs) return kTooManyCoeffs;
  if (Block.TotalCoeff == 0) return nullptr;

  int32_t levelVal[kMaxCoeff];
  int32_t runVal[kMaxCoeff];
  if (const char* error = ReadLevels(Reader, Block, LevelRange(BitDepth), levelVal)) return error;
  if (const char* error = ReadRuns(Reader, Block, blockCoeffs, maxNumCoeff, runVal)) return error;
  int coeffNum = -1;
  // Walks from the lowest-frequency level upward, placing each level one past its run of zeros.
  // Levels {a, b, c} with runs {1, 0, 1} land at startIdx + 4, + 2 and + 1.
  for (int i = Block.TotalCoeff - 1; i >= 0; --i) {
    coeffNum += runVal[i] + 1;
    coeffLevel[startIdx + coeffNum] = levelVal[i];
  }
  return nullptr;
}

}  // namespace velarin
