#include "document/nal_page.h"

#include <gtest/gtest.h>

#include "bit_writer.h"

namespace velarin {
namespace {

using test::MakeNAL;
using test::TBitWriter;
using V = std::vector<uint8_t>;

V Slice(uint8_t header, uint32_t sliceType, int startCode = 4) {
  TBitWriter w;
  w.ue(0).ue(sliceType).ue(0).u(8, 0x5A).trailing();
  return MakeNAL(header, w.data(), startCode);
}

struct TPageOf {
  explicit TPageOf(V bytes, int64_t position = 0, int32_t rows = 256) : data(test::WithGuard(bytes)) {
    FillNALPage(data.data(), static_cast<int64_t>(bytes.size()), position, rows, page, first);
  }
  std::vector<std::string> Row(int i) const {
    std::vector<std::string> cells;
    for (int c = 0; c < kNALColumnCount; ++c) cells.push_back(NALPackColumnText(page.Packs[i], TNALColumn(c)));
    return cells;
  }
  V data;
  TNALPage page;
  TFirstParameterSets first;
};

TEST(NALPage, RowTextsAndColours) {
  V bytes = {0x12, 0x34};  // bytes before the first start code belong to no row
  auto add = [&](const V& unit) { bytes.insert(bytes.end(), unit.begin(), unit.end()); };
  add(MakeNAL(0x67, {0x42, 0x00, 0x1E, 0xF4}));
  add(MakeNAL(0x68, {0xCE, 0x38, 0x80}, 3));
  add(Slice(0x65, 7));
  add(Slice(0x41, 5, 3));
  add(Slice(0x01, 6));
  add(Slice(0x22, 2));  // partition A: no Info
  add(Slice(0x13, 2));  // auxiliary slice: no Info
  add(MakeNAL(0x06, {0x05, 0x01, 0xAA, 0x80}));
  add(MakeNAL(0x09, {0xF0}));
  add(MakeNAL(0x0C, {0xFF, 0xFF, 0x80}));
  TPageOf page(bytes, 0x1000);
  ASSERT_EQ(page.page.Count, 10);
  EXPECT_EQ(page.Row(0),
            (std::vector<std::string>{"0x0000000000001002", "9", "0x0000000167", "Sequence parameter set", ""}));
  EXPECT_EQ(page.Row(1),
            (std::vector<std::string>{"0x000000000000100B", "7", "0x00000168", "Picture parameter set", ""}));
  EXPECT_EQ(page.Row(2)[3], "Coded slice of an IDR picture");
  EXPECT_EQ(page.Row(2)[4], "I Slice");
  EXPECT_EQ(page.Row(3)[2], "0x00000141");
  EXPECT_EQ(page.Row(3)[4], "P Slice");
  EXPECT_EQ(page.Row(4)[4], "B Slice");
  EXPECT_EQ(page.Row(5)[4], "");
  EXPECT_EQ(page.Row(6)[4], "");
  EXPECT_EQ(page.Row(6)[3], "Coded slice of an auxiliary coded picture without partitioning");

  const uint32_t expected[] = {0xFFE0FF, 0xFFFFE0, 0xFFE0E0, 0xC9E9FF, 0xE0FFE0,
                               0xFFFFFF, 0xFFFFFF, 0xE0FFFF, 0xF0F0F0, 0xFFFFFF};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(NALRowColour(page.Row(i)[4], page.Row(i)[3]), expected[i]) << i;

  EXPECT_EQ(page.first.SeqParSet.Pos, 0x1002);
  EXPECT_EQ(page.first.SeqParSet.NBI, 4);
  EXPECT_EQ(page.first.PicParSet.Pos, 0x100B);
  EXPECT_EQ(page.first.PicParSet.Size, 7);
  EXPECT_EQ(page.first.PicParSet.NBI, 3);
  EXPECT_EQ(page.first.SubsetSeqParSet.Pos, -1);
}

TEST(NALPage, LengthsFollowTheStartCodeRule) {
  // 00 00 00 00 01 between two units: the first keeps one trailing zero.
  const V bytes = {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 0, 1, 0x09, 0xF0, 0, 0, 1};
  TPageOf page(bytes);
  ASSERT_EQ(page.page.Count, 2);
  EXPECT_EQ(page.page.Packs[0].Length, 7);
  EXPECT_EQ(page.page.Packs[1].Offset, 7);
  EXPECT_EQ(page.page.Packs[1].Length, 6);  // the trailing 00 00 01 starts no row
}

TEST(NALPage, RowLimitAndRememberedSetsAreKept) {
  V bytes;
  for (int i = 0; i < 300; ++i) {
    const V unit = MakeNAL(i % 2 ? 0x68 : 0x67, {0x42, 0x00, 0x80});
    bytes.insert(bytes.end(), unit.begin(), unit.end());
  }
  TPageOf limited(bytes, 0, 5);
  EXPECT_EQ(limited.page.Count, 5);
  TPageOf capped(bytes, 0, 1000);
  EXPECT_EQ(capped.page.Count, kMaxPageRows);
  // A later page does not replace the first sets already remembered.
  TFirstParameterSets first = limited.first;
  TNALPage again;
  FillNALPage(limited.data.data() + 16, static_cast<int64_t>(bytes.size()) - 16, 16, 5, again, first);
  EXPECT_EQ(again.Packs[0].Offset, 16);
  EXPECT_EQ(first.SeqParSet.Pos, 0);
  EXPECT_EQ(first.PicParSet.Pos, 8);
}

TEST(NALPage, SliceWithoutPayloadHasNoSliceType) {
  const V bytes = {0, 0, 0, 1, 0x65, 0, 0, 0, 1, 0x41, 0x9A};
  TPageOf page(bytes);
  ASSERT_EQ(page.page.Count, 2);
  EXPECT_EQ(page.page.Packs[0].SliceType, -1);
  EXPECT_EQ(page.Row(0)[4], "");
}

// Coded slice extensions carry three header bytes before their slice header;
// a unit that ends inside them has no slice type.
TEST(NALPage, SliceExtensionShowsItsSliceType) {
  TBitWriter w;
  w.u(8, 0x81).u(8, 0x00).u(8, 0x07).ue(0).ue(1).ue(0).u(8, 0x5A).trailing();
  V bytes = MakeNAL(0x14, w.data());
  const V cut = MakeNAL(0x14, {0x81, 0x00});
  bytes.insert(bytes.end(), cut.begin(), cut.end());
  TPageOf page(bytes);
  ASSERT_EQ(page.page.Count, 2);
  EXPECT_EQ(page.Row(0)[3], "Coded slice extension");
  EXPECT_EQ(page.Row(0)[4], "B Slice");
  EXPECT_EQ(NALRowColour(page.Row(0)[4], page.Row(0)[3]), 0xE0FFE0u);
  EXPECT_EQ(page.page.Packs[1].SliceType, -1);
}

TEST(NALPage, OffsetTexts) {
  EXPECT_EQ(FormatOffset(4779), "0x00000000000012AB");
  EXPECT_EQ(FormatOffset(0), "0x0000000000000000");
  int64_t offset = 0;
  EXPECT_TRUE(ParseOffsetText("0x00000000000012AB", offset));
  EXPECT_EQ(offset, 4779);
  EXPECT_TRUE(ParseOffsetText("0x7FFFFFFFFFFFFFFF", offset));
  EXPECT_EQ(offset, INT64_MAX);
  for (const char* bad : {"", "12AB", "0x", "0xG1", "0x8000000000000000", "0x00000000000000000"})
    EXPECT_FALSE(ParseOffsetText(bad, offset)) << bad;
}

}  // namespace
}  // namespace velarin
