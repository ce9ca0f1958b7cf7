// The reference split that the indexer, the tools and the decoder library are
// held to: where units begin and end around both code lengths, zero runs and
// the ends of the data.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "nal_split.h"

namespace velarin {
namespace {

// Offset, code length, type, end, whether the header byte is the unit's own.
using TSpan = std::tuple<size_t, int, int, size_t, bool>;

std::vector<TSpan> Spans(const std::vector<uint8_t>& Bytes,
                         test::TClosingCode Closing = test::TClosingCode::NoUnit) {
  std::vector<TSpan> spans;
  for (const test::TNALSpan& unit : test::SplitNALUnits(Bytes, Closing))
    spans.emplace_back(unit.Offset, unit.CodeLength, unit.Type, unit.End, unit.HasHeader());
  return spans;
}

TEST(NALSplit, WhereUnitsBeginAndEnd) {
  const struct {
    const char* What;
    std::vector<uint8_t> Bytes;
    std::vector<TSpan> Units;
  } cases[] = {
      {"no start code", {0xAA, 0, 0, 0xBB, 0, 0}, {}},
      {"bytes before the first code belong to no unit", {0xAA, 0, 0, 1, 0x65, 0xBB}, {{1, 3, 5, 6, true}}},
      {"a four-byte code's leading zero is its unit's",
       {0, 0, 0, 1, 0x67, 0xAA, 0, 0, 1, 0x68, 0xBB},
       {{0, 4, 7, 6, true}, {6, 3, 8, 11, true}}},
      {"zeros beyond a four-byte code's stay with the unit before",
       {0, 0, 1, 0x65, 0xAA, 0, 0, 0, 0, 1, 0x41},
       {{0, 3, 5, 6, true}, {6, 4, 1, 11, true}}},
      {"a code with no byte after it is no unit", {0, 0, 1, 0x65, 0xAA, 0, 0, 0, 1}, {{0, 3, 5, 5, true}}},
      {"a three-byte code alone is no unit", {0, 0, 1}, {}},
      {"a header byte that opens the next code",
       {0, 0, 1, 0, 0, 1, 0x65},
       {{0, 3, 0, 3, false}, {3, 3, 5, 7, true}}},
      {"a unit runs to the end of the data", {0, 0, 0, 1, 0x09, 0xF0, 0, 0}, {{0, 4, 9, 8, true}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Spans(c.Bytes), c.Units) << c.What;
}

TEST(NALSplit, TheCopyToolsTakeAClosingFourByteCode) {
  const struct {
    const char* What;
    std::vector<uint8_t> Bytes;
    std::vector<TSpan> Units;
    size_t UnitsOfTheIndexersRule;
  } cases[] = {
      {"after a unit", {0, 0, 1, 0x65, 0xAA, 0, 0, 0, 1}, {{0, 3, 5, 5, true}, {5, 4, -1, 9, false}}, 1},
      {"alone", {0, 0, 0, 1}, {{0, 4, -1, 4, false}}, 0},
      {"a three-byte one is still none", {0, 0, 1, 0x65, 0xAA, 0, 0, 1}, {{0, 3, 5, 5, true}}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Spans(c.Bytes, test::TClosingCode::FourByteCodeIsUnit), c.Units) << c.What;
    EXPECT_EQ(Spans(c.Bytes).size(), c.UnitsOfTheIndexersRule) << c.What;
  }
}

TEST(NALSplit, AUnitShorterThanACodeEndsWithTheData) {
  const std::vector<uint8_t> bytes = {0, 0};
  EXPECT_EQ(test::UnitEnd(bytes.data(), 1, 0), 1u);
  EXPECT_EQ(test::UnitEnd(bytes.data(), 2, 0), 2u);
}

}  // namespace
}  // namespace velarin
