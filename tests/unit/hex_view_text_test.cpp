#include "document/hex_view_text.h"

#include <gtest/gtest.h>

#include <numeric>

#include "fixtures.h"

namespace velarin {
namespace {

TEST(HexViewText, LineLayout) {
  const std::vector<uint8_t> bytes = {0x41, 0x0A, 0x20, 0x7E, 0x7F, 0x9F, 0xA0, 0xAC,
                                      0xAD, 0xAE, 0xFF, 0x00, 0x1F, 0x80, 0x61, 0x30};
  const std::string line = FormatHexLine(0x1000, bytes.data(), 16);
  ASSERT_EQ(line.size(), size_t{kHexLineChars});
  EXPECT_EQ(line.substr(0, 21), "0x0000000000001000   ");
  EXPECT_EQ(line.substr(21, 50), "41 0A 20 7E 7F 9F A0 AC AD AE FF 00 1F 80 61 30   ");
  EXPECT_EQ(line.substr(71), std::string("A. ~..\xA0\xAC.\xAE\xFF...a0"));
  // A partial line keeps the hexadecimal part 50 wide.
  const std::string partial = FormatHexLine(0, bytes.data(), 10);
  EXPECT_EQ(partial.size(), 81u);
  EXPECT_EQ(partial.substr(71), std::string("A. ~..\xA0\xAC.\xAE"));
  EXPECT_EQ(HexVisibleLines(200), 11);
  EXPECT_EQ(HexVisibleLines(20), 1);
  EXPECT_EQ(HexVisibleLines(0), 1);
}

TEST(HexViewText, HighlightRanges) {
  struct TCase {
    int64_t ViewStart, Shown, SelStart, SelLength;
    std::vector<std::pair<int32_t, int32_t>> Ranges;
  } cases[] = {
      // A unit at 0x1005 starts at the sixth byte of the first line.
      {0x1000, 64, 0x1005, 4, {{21 + 15, 11}, {71 + 5, 4}}},
      // 40 bytes from a line start: two full lines and 8 bytes of the third.
      {0, 64, 0, 40, {{21, 47}, {71, 16}, {88 + 21, 47}, {88 + 71, 16}, {176 + 21, 23}, {176 + 71, 8}}},
      // Clipped to the bytes shown, on both sides.
      {32, 32, 0, 100, {{21, 47}, {71, 16}, {88 + 21, 47}, {88 + 71, 16}}},
      {0, 20, 18, 10, {{88 + 21 + 6, 5}, {88 + 71 + 2, 2}}},
      // Outside the view, or empty.
      {0, 32, 40, 8, {}},
      {0, 32, 4, 0, {}},
  };
  for (const TCase& c : cases) {
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const THexRange& r : HexHighlightRanges(c.ViewStart, c.Shown, c.SelStart, c.SelLength))
      got.emplace_back(r.Position, r.Length);
    EXPECT_EQ(got, c.Ranges) << c.ViewStart << " " << c.SelStart << " " << c.SelLength;
  }
}

TEST(HexViewText, MovesAndScrollPositions) {
  const int64_t size = 1000;
  EXPECT_EQ(HexMoveOffset(THexMove::LineUp, 8, size, 5), 0);
  EXPECT_EQ(HexMoveOffset(THexMove::LineDown, 8, size, 5), 24);
  EXPECT_EQ(HexMoveOffset(THexMove::LineDown, 990, size, 5), 999);
  EXPECT_EQ(HexMoveOffset(THexMove::PageUp, 100, size, 5), 20);
  EXPECT_EQ(HexMoveOffset(THexMove::PageDown, 100, size, 5), 180);
  EXPECT_EQ(HexMoveOffset(THexMove::PageDown, 950, size, 5), 999);
  EXPECT_EQ(HexMoveOffset(THexMove::Home, 500, size, 5), 0);
  EXPECT_EQ(HexMoveOffset(THexMove::End, 0, size, 5), 999);
  EXPECT_EQ(HexScrollPosition(500, size), 50000);
  EXPECT_EQ(HexScrollPosition(999, size), 99900);
  EXPECT_EQ(HexScrollPosition(0, 0), 0);
  EXPECT_EQ(HexScrollPosition(INT64_MAX - 1, INT64_MAX), 99999);  // no overflow on huge offsets
  EXPECT_EQ(HexThumbOffset(50000, size), 500);
  EXPECT_EQ(HexThumbOffset(100000, size), 999);
  EXPECT_EQ(HexThumbOffset(7, 0), 0);
}

TEST(HexViewText, ReadsOnlyTheVisibleLinesAndKeepsTheSelection) {
  std::vector<uint8_t> bytes(100);
  std::iota(bytes.begin(), bytes.end(), uint8_t{0x30});
  const std::string file = test::WriteFixture("hex_view.bin", bytes);
  THexViewText view;
  EXPECT_FALSE(view.Refresh(0, 3));  // no file yet
  ASSERT_TRUE(view.OpenFile(file));
  ASSERT_TRUE(view.Refresh(0x25, 3));
  EXPECT_EQ(view.Text(), FormatHexLine(0x20, bytes.data() + 0x20, 16) + "\n" +
                             FormatHexLine(0x30, bytes.data() + 0x30, 16) + "\n" +
                             FormatHexLine(0x40, bytes.data() + 0x40, 16));
  EXPECT_FALSE(view.Refresh(0x25, 3));  // same offset: nothing to do
  EXPECT_FALSE(view.Refresh(100, 3));   // the end of the file
  view.SetSelection(0x2E, 4);
  ASSERT_EQ(view.Highlights().size(), 4u);
  EXPECT_EQ(view.Highlights()[2].Position, 88 + 21);
  // The last line is partial; the selection survives scrolling.
  ASSERT_TRUE(view.Refresh(0x5F, 3));
  EXPECT_EQ(view.Text(),
            FormatHexLine(0x50, bytes.data() + 0x50, 16) + "\n" + FormatHexLine(0x60, bytes.data() + 0x60, 4));
  view.SetSelection(0x62, 10);
  ASSERT_EQ(view.Highlights().size(), 2u);
  EXPECT_EQ(view.Highlights()[1].Position, 88 + 71 + 2);
  EXPECT_EQ(view.Highlights()[1].Length, 2);
  ASSERT_TRUE(view.Refresh(-1, 3));  // a forced redraw where it stands
  EXPECT_EQ(view.LastRefreshOffset(), 0x5F);
  // A file of 10 bytes: one partial line.
  const std::string small = test::WriteFixture("hex_view_small.bin", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  ASSERT_TRUE(view.OpenFile(small));
  ASSERT_TRUE(view.Refresh(0, 8));
  EXPECT_EQ(view.Text().size(), 81u);
  EXPECT_EQ(view.Text().substr(71), "..........");
  view.CloseFile();
  EXPECT_TRUE(view.Text().empty());
  EXPECT_FALSE(view.Refresh(0, 3));
}

TEST(HexViewText, EndShowsAFullLastPage) {
  struct TCase {
    int64_t FileSize;
    int32_t Lines;
    int64_t Expected;
  } cases[] = {
      {0x1000, 8, 0x1000 - 8 * 16},  // the last line is full
      {0x1001, 8, 0x1000 - 7 * 16},  // a partial last line counts as one
      {0x50, 8, 0},                  // a file shorter than the view starts at 0
      {1, 3, 0},
      {0, 3, 0},
      {0x1000, 0, 0xFF0},  // at least one line
  };
  for (const TCase& c : cases)
    EXPECT_EQ(HexLastPageOffset(c.FileSize, c.Lines), c.Expected) << c.FileSize << " bytes, " << c.Lines << " lines";
}

// An element's bytes: those it fills whole, and apart the first and last
// when it takes only some of their bits; a 03 inside it is not its own.
TEST(HexViewText, ElementMarksAndTheByteUnderAPosition) {
  std::vector<uint8_t> bytes(64, 0x41);
  const std::string file = test::WriteFixture("hex_view_element.bin", bytes);
  THexViewText view;
  ASSERT_TRUE(view.OpenFile(file));
  ASSERT_TRUE(view.Refresh(0, 4));
  struct TCase {
    const char* Name;
    int64_t FirstBit, EndBit;
    std::vector<int64_t> Dropped;
    int64_t WholeStart, WholeLength;    // WholeLength 0: none
    std::vector<int64_t> PartialBytes;  // single bytes marked partial
    std::vector<uint8_t> Masks;         // the element's bits in each of them
  };
  const TCase cases[] = {
      {"one whole byte", 8 * 7, 8 * 8, {}, 7, 1, {}, {}},
      {"inside one byte", 8 * 8 + 1, 8 * 8 + 4, {}, 0, 0, {8}, {0x70}},
      {"partial, whole, partial", 8 * 14 + 3, 8 * 18 + 1, {}, 15, 3, {14, 18}, {0x1F, 0x80}},
      {"across a line, whole bytes", 8 * 15, 8 * 17, {}, 15, 2, {}, {}},
      {"no bits", 8 * 9 + 2, 8 * 9 + 2, {}, 0, 0, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    view.SetElementMark(c.FirstBit, c.EndBit, c.Dropped);
    EXPECT_EQ(view.ElementWhole(),
              c.WholeLength > 0 ? HexHighlightRanges(0, 64, c.WholeStart, c.WholeLength) : std::vector<THexRange>{});
    std::vector<THexRange> partial;
    for (const int64_t byte : c.PartialBytes)
      for (const THexRange& r : HexHighlightRanges(0, 64, byte, 1)) partial.push_back(r);
    EXPECT_EQ(view.ElementPartial(), partial);
    std::vector<THexBits> bits;
    for (size_t i = 0; i < c.PartialBytes.size(); ++i)
      bits.push_back({HexHighlightRanges(0, 64, c.PartialBytes[i], 1).front().Position, c.Masks[i]});
    EXPECT_EQ(view.ElementBits(), bits);
  }
  // A 03 at byte 20 inside the element splits its mark.
  view.SetElementMark(8 * 18, 8 * 23, {20});
  std::vector<THexRange> split = HexHighlightRanges(0, 64, 18, 2);
  for (const THexRange& r : HexHighlightRanges(0, 64, 21, 2)) split.push_back(r);
  EXPECT_EQ(view.ElementWhole(), split);
  // The mark follows the view when it scrolls.
  ASSERT_TRUE(view.Refresh(0x10, 2));
  EXPECT_EQ(view.ElementWhole().front().Position, 21 + 3 * 2);
  view.ClearElementMark();
  EXPECT_TRUE(view.ElementWhole().empty());
  // Positions: the digits and the character of a byte, not the blanks or the offset.
  EXPECT_EQ(view.OffsetAt(21), 0x10);
  EXPECT_EQ(view.OffsetAt(22), 0x10);
  EXPECT_EQ(view.OffsetAt(23), -1);
  EXPECT_EQ(view.OffsetAt(21 + 3 * 15 + 1), 0x1F);
  EXPECT_EQ(view.OffsetAt(71 + 4), 0x14);
  EXPECT_EQ(view.OffsetAt(88 + 21 + 3), 0x21);
  EXPECT_EQ(view.OffsetAt(5), -1);
  EXPECT_EQ(view.OffsetAt(2 * 88 + 21), -1);  // below the last line shown
  EXPECT_TRUE(view.Shows(0x1F));
  EXPECT_FALSE(view.Shows(0x30));
}

}  // namespace
}  // namespace velarin
