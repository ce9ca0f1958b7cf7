#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bit_writer.h"
#include "slice_data/cavlc_tables.h"
#include "slice_data/residual_block_cavlc.h"

namespace velarin {
namespace {

using test::TBitWriter;
using test::WithGuard;

// Never a coefficient value; shows which entries the reader left alone.
constexpr int32_t kUntouched = 0x5A5A;

int CountBits(std::string_view Bits) {
  return static_cast<int>(std::count_if(Bits.begin(), Bits.end(), [](char c) { return c == '0' || c == '1'; }));
}

int64_t Position(const TBitStream4& Reader) { return int64_t{Reader.ByteIndex()} * 8 + Reader.BitsTaken(); }

// A reader over some bytes, with the guard area the reader may peek into.
struct TReaderOn {
  explicit TReaderOn(const std::vector<uint8_t>& Bytes) : Buffer(WithGuard(Bytes)) {
    EXPECT_EQ(Reader.SetData(Buffer.data(), static_cast<int32_t>(Bytes.size())), S_OK);
  }
  std::vector<uint8_t> Buffer;
  TBitStream4 Reader;
};

// Bits followed by ones: a reader that takes more than its block finds codes
// there and ends up at the wrong position.
std::vector<uint8_t> BitsThenOnes(std::string_view Bits) {
  TBitWriter writer;
  writer.bits(Bits).bits("1111 1111 1111 1111");
  return writer.data();
}

struct TBlockShape {
  int nC;
  int startIdx;
  int endIdx;
  int maxNumCoeff;
  int BitDepth = 8;
};

struct TReadResult {
  const char* Error;
  std::vector<int32_t> Coeffs;  // all 16 entries, kUntouched past maxNumCoeff
  TCavlcBlock Block;
  int64_t Position;
  bool ReadPastEnd;
};

TReadResult ReadBlock(const std::vector<uint8_t>& Bytes, const TBlockShape& Shape) {
  TReaderOn on(Bytes);
  TReadResult result{};
  result.Coeffs.assign(16, kUntouched);
  result.Error = Read_residual_block_cavlc(on.Reader, Shape.nC, Shape.startIdx, Shape.endIdx, Shape.maxNumCoeff,
                                           Shape.BitDepth, result.Coeffs.data(), result.Block);
  result.Position = Position(on.Reader);
  result.ReadPastEnd = on.Reader.ReadPastEnd();
  return result;
}

struct TWorkedBlock {
  const char* Name;
  TBlockShape Shape;
  const char* Bits;
  std::vector<int32_t> Coeffs;  // maxNumCoeff entries, in scan order
  int TotalCoeff;
  int TrailingOnes;
};

// Each block coded by hand from the code tables; the comments give the codes
// in the order they are read (levels and runs from the last coefficient back).
const std::vector<TWorkedBlock>& WorkedBlocks() {
  static const std::vector<TWorkedBlock> blocks = {
      // coeff_token 5/3; signs + - -; levels 1 (suffixLength 0), 3 (suffixLength 1:
      // prefix 2, suffix 0); total_zeros 3; runs 1, 0, 0, 1 and the last 1 left.
      {"textbook 4x4",
       {0, 0, 15, 16},
       "0000 100  011  1  0010  111  10 1 1 01",
       {0, 3, 0, 1, -1, -1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
       5,
       3},
      // nC 3 picks the second table: coeff_token 3/2; signs + -; the level 2
      // after fewer than three trailing ones is coded as levelCode 0; total_zeros 1; run 1.
      {"first level after trailing ones", {3, 0, 15, 16}, "0010 01  01  1  111  0", {2, -1, 0, 1}, 3, 2},
      // coeff_token 4/0; 17 at suffixLength 0 by the escape (prefix 15, suffix 0,
      // +15); -5 at suffixLength 2 (prefix 2, suffix 01); 30 at suffixLength 2 with
      // prefix 14 (suffix 10, two bits, not four); -100 at suffixLength 3 by the
      // escape (prefix 15, 12-bit suffix 79); total_zeros 0.
      {"suffixLength growth and escapes",
       {0, 0, 15, 16},
       "0000 0001 11  0000 0000 0000 0001 0000 0000 0000  001 01  0000 0000 0000 001 10"
       "  0000 0000 0000 0001 0000 0100 1111  0001 1",
       {-100, 30, -5, 17},
       4,
       0},
      // coeff_token 11/3: suffixLength starts at 0 (three trailing ones), each
      // level passes the bound 3 << (suffixLength - 1) by one except the first (3,
      // at the bound) and 100 (suffixLength stays 6): 3 as prefix 4; 4, 7, 13, 25,
      // 49 as prefix 3 with suffixLength 1..5 and suffix 0; 100 as prefix 3,
      // suffix 6; -1 as prefix 0, suffix 1; total_zeros 0.
      {"suffixLength bounds",
       {0, 0, 15, 16},
       "0000 0000 0011 00  000  00001  0001 0  0001 00  0001 000  0001 0000  0001 00000  0001 000110  1 000001  0000",
       {-1, 100, 49, 25, 13, 7, 4, 3, 1, 1, 1},
       11,
       3},
      // coeff_token 1/0; -16 at suffixLength 0 with prefix 14 and its 4-bit
      // suffix: levelCode 14 + 15 (+2); total_zeros 0.
      {"level_prefix 14 at suffixLength 0", {0, 0, 15, 16}, "0001 01  0000 0000 0000 001 1111  1", {-16}, 1, 0},
      // coeff_token 1/0; 3000 at suffixLength 0: prefix 16, 13-bit suffix 1870,
      // levelCode 15 + 1870 + 15 + 4096 (+2); total_zeros 0.
      {"level_prefix 16", {0, 0, 15, 16}, "0001 01  0000 0000 0000 0000 1 0011 1010 0111 0  1", {3000}, 1, 0},
      // Fixed-length coeff_token 2/0; -32768 at suffixLength 0 with prefix 19
      // (suffix 4063); 32767 at suffixLength 2 with prefix 19 (suffix 4032);
      // total_zeros 0.
      {"16-bit levels at both ends",
       {8, 0, 15, 16},
       "0001 00  0000 0000 0000 0000 0001 0000 1111 1101 1111  0000 0000 0000 0000 0001 0000 1111 1100 0000  111",
       {32767, -32768},
       2,
       0},
      // The same prefix 19 past 16 bits: 32768 is a level of 10-bit video.
      {"level 32768 at 10 bits",
       {0, 0, 15, 16, 10},
       "0001 01  0000 0000 0000 0000 0001 0000 1111 1101 1110  1",
       {32768},
       1,
       0},
      // nC 1 keeps the first table: coeff_token 1/0; the level 2 coded as
      // levelCode 2 - 2; total_zeros 15 puts it last.
      {"total_zeros 15",
       {1, 0, 15, 16},
       "0001 01  1  0000 0000 1",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
       1,
       0},
      // Fixed-length coeff_token 16/0, so suffixLength starts at 1: 2 (levelCode
      // 2 - 2), then -2 and 2 in turn; no total_zeros, no runs.
      {"sixteen coefficients",
       {16, 0, 15, 16},
       "1111 00  10  011 010 011 010 011 010 011 010 011 010 011 010 011 010 011",
       {-2, 2, -2, 2, -2, 2, -2, 2, -2, 2, -2, 2, -2, 2, -2, 2},
       16,
       0},
      // coeff_token 2/1; sign -; 3 as levelCode 4 - 2; total_zeros 1 (2x2
      // table); run 1.
      {"chroma DC 4:2:0", {-1, 0, 3, 4}, "0001 10  1  001  01  0", {3, 0, -1, 0}, 2, 1},
      // coeff_token 2/0; -4 as levelCode 7 - 2 (prefix 5), then 1 at suffixLength
      // 2; total_zeros 4 (2x4 table); run 2 with 4 zeros left.
      {"chroma DC 4:2:2", {-2, 0, 7, 8}, "0001 110  0000 01  1 00  101  01", {0, 0, 1, 0, 0, -4, 0, 0}, 2, 0},
      // nC 7 picks the third table: coeff_token 1/1; sign -; total_zeros 14 of
      // the 4x4 table puts it at the last of 15.
      {"Intra16x16 AC", {7, 0, 14, 15}, "1110  1  0000 0001 0", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}, 1, 1},
      // coeff_token 2/2; signs - +; total_zeros 2; run 2: from startIdx 3.
      {"narrowed to 3..7", {0, 3, 7, 16}, "001  10  101  00", {0, 0, 0, 1, 0, 0, -1}, 2, 2},
      // coeff_token 2/2 fills the two coefficients: no total_zeros.
      {"narrowed to 3..4, full", {0, 3, 4, 16}, "001  01", {0, 0, 0, -1, 1}, 2, 2},
      {"empty, fourth table by nC 5", {5, 0, 15, 16}, "1111", {}, 0, 0},
  };
  return blocks;
}

TEST(ResidualBlockCavlc, WorkedBlocks) {
  for (const TWorkedBlock& block : WorkedBlocks()) {
    SCOPED_TRACE(block.Name);
    const TReadResult result = ReadBlock(BitsThenOnes(block.Bits), block.Shape);
    ASSERT_EQ(result.Error, nullptr) << result.Error;
    std::vector<int32_t> expected = block.Coeffs;
    expected.resize(static_cast<size_t>(block.Shape.maxNumCoeff), 0);
    expected.resize(16, kUntouched);
    EXPECT_EQ(result.Coeffs, expected);
    EXPECT_EQ(result.Block.TotalCoeff, block.TotalCoeff);
    EXPECT_EQ(result.Block.TrailingOnes, block.TrailingOnes);
    EXPECT_EQ(result.Position, CountBits(block.Bits));
    EXPECT_FALSE(result.ReadPastEnd);
  }
}

TEST(ResidualBlockCavlc, CutBlocksFailOrReadPastTheEnd) {
  for (const TWorkedBlock& block : WorkedBlocks()) {
    TBitWriter writer;
    writer.bits(block.Bits);
    const std::vector<uint8_t>& whole = writer.data();
    for (size_t kept = 1; kept < whole.size(); ++kept) {
      SCOPED_TRACE(std::string(block.Name) + ", bytes kept: " + std::to_string(kept));
      const TReadResult result = ReadBlock({whole.begin(), whole.begin() + static_cast<ptrdiff_t>(kept)}, block.Shape);
      EXPECT_TRUE(result.Error != nullptr || result.ReadPastEnd);
    }
  }
}

TEST(ResidualBlockCavlc, Errors) {
  struct TCase {
    const char* Name;
    TBlockShape Shape;
    const char* Bits;
    std::string Error;
  };
  const TCase cases[] = {
      {"coeff_token of sixteen zeros", {1, 0, 15, 16}, "0000 0000 0000 0000", "coeff_token: no such code"},
      {"fixed-length coeff_token 1/2", {8, 0, 15, 16}, "0000 10", "coeff_token: no such code"},
      {"16 coefficients in an AC block",
       {8, 0, 14, 15},
       "1111 00",
       "coeff_token: more coefficients than the block holds"},
      {"3 coefficients in a block of 2",
       {0, 3, 4, 16},
       "0001 1",
       "coeff_token: more coefficients than the block holds"},
      {"level 32768",
       {0, 0, 15, 16},
       "0001 01  0000 0000 0000 0000 0001 0000 1111 1101 1110",
       "level_prefix: level outside the range of the bit depth"},
      {"level_prefix 20",
       {0, 0, 15, 16},
       "0001 01  0000 0000 0000 0000 0000 1",
       "level_prefix: level outside the range of the bit depth"},
      {"level_prefix 22 at 10 bits",
       {0, 0, 15, 16, 10},
       "0001 01  0000 0000 0000 0000 0000 001",
       "level_prefix: level outside the range of the bit depth"},
      {"total_zeros of nine zeros", {0, 0, 15, 16}, "01  0  0000 0000 0", "total_zeros: no such code"},
      {"total_zeros 15 in an AC block", {7, 0, 14, 15}, "1110  1  0000 0000 1", "total_zeros: past the block"},
      {"total_zeros 4 after 2 in a block of 5", {0, 3, 7, 16}, "001  10  011", "total_zeros: past the block"},
      {"run_before 8 with 7 zeros left", {0, 0, 15, 16}, "001  00  0011  0000 1", "run_before: past the block"},
      {"run_before of eleven zeros", {0, 0, 15, 16}, "001  00  0011  0000 0000 000", "run_before: no such code"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TReadResult result = ReadBlock(BitsThenOnes(c.Bits), c.Shape);
    ASSERT_NE(result.Error, nullptr);
    EXPECT_EQ(result.Error, c.Error);
  }
}

// Whatever the bits, a block that reads without error holds TotalCoeff
// coefficients inside startIdx..endIdx, its last TrailingOnes are +-1, and with
// fewer than three of those the next one back is not.
TEST(ResidualBlockCavlc, RandomBitsKeepTheBlockRules) {
  const TBlockShape shapes[] = {{0, 0, 15, 16}, {3, 0, 15, 16}, {6, 0, 14, 15}, {9, 0, 15, 16},
                                {1, 5, 11, 16}, {-1, 0, 3, 4},  {-2, 0, 7, 8}};
  std::mt19937 random(20240611);
  int read = 0;
  for (const TBlockShape& shape : shapes) {
    for (int round = 0; round < 2000; ++round) {
      std::vector<uint8_t> bytes(12);
      for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random() & 0xFF);
      // Leading zeros make the long codes, big levels and late coefficients.
      bytes[0] &= static_cast<uint8_t>(0xFF >> (round % 8));
      const TReadResult result = ReadBlock(bytes, shape);
      if (result.Error != nullptr) continue;
      ++read;
      std::vector<int32_t> levels;  // from the last coefficient back
      for (int i = 15; i >= 0; --i) {
        const int32_t value = result.Coeffs[static_cast<size_t>(i)];
        if (i >= shape.maxNumCoeff) {
          ASSERT_EQ(value, kUntouched);
        } else if (i < shape.startIdx || i > shape.endIdx) {
          ASSERT_EQ(value, 0) << "at " << i;
        } else if (value != 0) {
          levels.push_back(value);
        }
      }
      ASSERT_EQ(static_cast<int>(levels.size()), result.Block.TotalCoeff);
      ASSERT_LE(result.Block.TrailingOnes, std::min(3, result.Block.TotalCoeff));
      for (int i = 0; i < result.Block.TrailingOnes; ++i) ASSERT_EQ(std::abs(levels[static_cast<size_t>(i)]), 1);
      if (result.Block.TrailingOnes < 3 && result.Block.TrailingOnes < result.Block.TotalCoeff) {
        ASSERT_GT(std::abs(levels[static_cast<size_t>(result.Block.TrailingOnes)]), 1);
      }
    }
  }
  EXPECT_GT(read, 1000);
}

// Every code of every table, written from the table and read back, gives its
// value and its length. With the bit strings H.264 leaves unused, each table's
// codes fill the code space exactly, and each value it codes is one H.264 gives.
TEST(CavlcTables, EveryCodeReadsBack) {
  struct TTable {
    std::string Name;
    std::span<const TVlcCode> Codes;
    std::function<int(TBitStream4&)> Read;
    std::function<bool(int)> Coded;
    std::vector<const char*> Unused;
  };
  std::vector<TTable> tables;
  const auto token = [](int maxTotal) {
    return [maxTotal](int value) { return value / 4 <= maxTotal && value % 4 <= std::min(value / 4, 3); };
  };
  const struct {
    int nC;
    int MaxTotalCoeff;
    std::vector<const char*> Unused;
  } tokens[] = {{0, 16, {"0000 0000 0000 000"}},
                {2, 16, {"0000 0000 0000 0"}},
                {4, 16, {"0000 0000 00"}},
                {8, 16, {"0000 10", "0001 11"}},
                {-1, 4, {}},
                {-2, 8, {"0000 0000 000", "0000 0000 0010", "0000 0000 0011 0"}}};
  for (const auto& t : tokens) {
    tables.push_back({"coeff_token, nC " + std::to_string(t.nC), CoeffTokenCodes(t.nC),
                      [nC = t.nC](TBitStream4& r) { return Read_coeff_token(r, nC); }, token(t.MaxTotalCoeff),
                      t.Unused});
  }
  for (const int maxNumCoeff : {16, 4, 8}) {
    for (int index = 1; index < maxNumCoeff; ++index) {
      tables.push_back(
          {"total_zeros, " + std::to_string(maxNumCoeff) + " coefficients, tzVlcIndex " + std::to_string(index),
           TotalZerosCodes(index, maxNumCoeff), [=](TBitStream4& r) { return Read_total_zeros(r, index, maxNumCoeff); },
           [=](int value) { return value <= maxNumCoeff - index; },
           maxNumCoeff == 16 && index == 1 ? std::vector<const char*>{"0000 0000 0"} : std::vector<const char*>{}});
    }
  }
  for (int zerosLeft = 1; zerosLeft <= 7; ++zerosLeft) {
    tables.push_back({"run_before, zerosLeft " + std::to_string(zerosLeft), RunBeforeCodes(zerosLeft),
                      [=](TBitStream4& r) { return Read_run_before(r, zerosLeft); },
                      [=](int value) { return value <= (zerosLeft < 7 ? zerosLeft : 14); },
                      zerosLeft == 7 ? std::vector<const char*>{"0000 0000 000"} : std::vector<const char*>{}});
  }

  for (const TTable& table : tables) {
    SCOPED_TRACE(table.Name);
    int64_t space = 0;  // in units of 2^-16
    for (size_t value = 0; value < table.Codes.size(); ++value) {
      const TVlcCode code = table.Codes[value];
      ASSERT_EQ(code.Length > 0, table.Coded(static_cast<int>(value))) << "value " << value;
      if (code.Length == 0) continue;
      space += int64_t{1} << (16 - code.Length);
      TBitWriter writer;
      writer.u(code.Length, code.Bits).bits("1011 0111 0101 1101");
      TReaderOn on(writer.data());
      EXPECT_EQ(table.Read(on.Reader), static_cast<int>(value));
      EXPECT_EQ(Position(on.Reader), code.Length) << "value " << value;
    }
    for (const char* unused : table.Unused) {
      space += int64_t{1} << (16 - CountBits(unused));
      TReaderOn on(BitsThenOnes(unused));
      EXPECT_EQ(table.Read(on.Reader), -1) << unused;
      EXPECT_EQ(Position(on.Reader), 0);
    }
    EXPECT_EQ(space, int64_t{1} << 16);
  }
}

}  // namespace
}  // namespace velarin
