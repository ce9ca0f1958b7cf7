#include "document/page_navigation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "bit_writer.h"
#include "document/clipboard_text.h"
#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "fixtures.h"
#include "index/h264_mapper_thread.h"
#include "scripted_prompt.h"

namespace velarin {
namespace {

// An x264 stream of 40 frames with an IDR every 10: about 45 units.
class PageNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string stream = test::X264Stream("page_nav.264", "--keyint 10 --min-keyint 10 --bframes 2", 40);
    if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
    ASSERT_TRUE(Document.LoadFile(stream, false));
    while (!Document.Mapper()->Finished() && Document.Mapper()->Running())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(Document.Mapper()->Finished());
    for (int64_t i = 0; i < Document.Mapper()->MapCount(); ++i) {
      TH264Map unit;
      ASSERT_TRUE(Document.Mapper()->MapRecord(i, unit));
      Units.push_back(unit.Offset);
    }
    ASSERT_GT(Units.size(), 3 * kRows);
    Navigator.SetRowsCount(kRows);
    Navigator.Reset();
  }
  int64_t First() const { return Document.Page().Packs[0].Offset; }
  // Index of the unit at the top of the page.
  size_t TopUnit() const { return std::find(Units.begin(), Units.end(), First()) - Units.begin(); }

  static constexpr int32_t kRows = 8;
  TVelarinDocument Document;
  TPageNavigator Navigator{Document};
  std::vector<int64_t> Units;
};

TEST_F(PageNavigation, KeysMoveThePageByTheirRules) {
  ASSERT_EQ(Document.Page().Count, kRows);
  EXPECT_EQ(First(), 0);
  // Inside the page only the row moves.
  EXPECT_EQ(Navigator.KeyDown(TListKey::Down, 2), 3);
  EXPECT_EQ(Navigator.KeyDown(TListKey::Up, 2), 1);
  EXPECT_EQ(First(), 0);
  // Down on the last row: the page starts at its second row, the last row stays selected.
  EXPECT_EQ(Navigator.KeyDown(TListKey::Down, kRows - 1), kRows - 1);
  EXPECT_EQ(TopUnit(), 1u);
  // Up on row 0 brings back the unit before.
  EXPECT_EQ(Navigator.KeyDown(TListKey::Up, 0), 0);
  EXPECT_EQ(TopUnit(), 0u);
  EXPECT_EQ(Navigator.KeyDown(TListKey::Up, 0), 0);  // at the top nothing moves
  EXPECT_EQ(TopUnit(), 0u);
  // Page Down: the unit after the last row comes to the top.
  EXPECT_EQ(Navigator.KeyDown(TListKey::PageDown, 3), kRows - 1);
  EXPECT_EQ(TopUnit(), size_t{kRows});
  EXPECT_EQ(Navigator.ScrollPosition(), ListScrollPosition(First()));
  EXPECT_EQ(Navigator.KeyDown(TListKey::PageDown, 0), kRows - 1);
  EXPECT_EQ(TopUnit(), size_t{2 * kRows});
  // Page Up: a page of units back.
  EXPECT_EQ(Navigator.KeyDown(TListKey::PageUp, 5), 0);
  EXPECT_EQ(TopUnit(), size_t{kRows});
  // End: the last kRows units; Home: the first.
  EXPECT_EQ(Navigator.KeyDown(TListKey::End, 0), kRows - 1);
  EXPECT_EQ(TopUnit(), Units.size() - kRows);
  EXPECT_EQ(Document.Page().Packs[kRows - 1].Offset, Units.back());
  // Down on the last row of the last page does not move it.
  // (the page is full, so it moves once and then selects its new last row)
  EXPECT_EQ(Navigator.KeyDown(TListKey::Down, kRows - 1), kRows - 2);
  EXPECT_EQ(TopUnit(), Units.size() - kRows + 1);
  EXPECT_EQ(Document.Page().Count, kRows - 1);
  EXPECT_EQ(Navigator.KeyDown(TListKey::Down, kRows - 2), kRows - 2);
  EXPECT_EQ(TopUnit(), Units.size() - kRows + 1);
  EXPECT_EQ(Navigator.KeyDown(TListKey::PageDown, 0), kRows - 2);  // page not full: stays
  EXPECT_EQ(TopUnit(), Units.size() - kRows + 1);
  EXPECT_EQ(Navigator.KeyDown(TListKey::Home, 4), 0);
  EXPECT_EQ(First(), 0);
  EXPECT_EQ(Navigator.ScrollPosition(), 0);
  // Without a selected row the keys belong to the list alone.
  EXPECT_EQ(Navigator.KeyDown(TListKey::PageDown, -1), -1);
  EXPECT_EQ(First(), 0);
}

TEST_F(PageNavigation, ScrollBarActionsByTheirDistance) {
  Navigator.MoveTo(Units[20]);
  const int32_t at = Navigator.ScrollPosition();
  Navigator.ScrollBarMoved(at + 1);  // arrow down: the page starts one unit later
  EXPECT_EQ(TopUnit(), 21u);
  Navigator.ScrollBarMoved(Navigator.ScrollPosition() - 1);  // arrow up
  EXPECT_EQ(TopUnit(), 20u);
  Navigator.ScrollBarMoved(Navigator.ScrollPosition() + 10);  // page area below the thumb
  EXPECT_EQ(TopUnit(), 20u + kRows);
  Navigator.ScrollBarMoved(Navigator.ScrollPosition() - 10);  // page area above the thumb
  EXPECT_EQ(TopUnit(), 20u);
  // The thumb dragged to 12: the first unit at or after offset 1200.
  Navigator.ScrollBarMoved(12);
  const int64_t expected = *std::lower_bound(Units.begin(), Units.end(), 1200);
  EXPECT_EQ(First(), expected);
  EXPECT_EQ(Navigator.CurrentPosition(), expected);
  EXPECT_EQ(Navigator.ScrollPosition(), ListScrollPosition(expected));
  // Beyond the last unit: the nearest unit before the position.
  Navigator.ScrollBarMoved(ListScrollMaximum(Document.FileSize()));
  EXPECT_EQ(First(), Units.back());
}

TEST_F(PageNavigation, FindNextNALMovesToTheHitOrSaysNotFound) {
  TPackDecoder decoder(Document);
  test::TScriptedPrompt prompt;
  ASSERT_TRUE(Navigator.FindNextNAL(5, 0, decoder, prompt));
  const TNALPack first = Document.Page().Packs[0];
  EXPECT_EQ(first.Header & 0x1F, 5);
  // From the IDR slice now selected, the next one is another.
  ASSERT_TRUE(Navigator.FindNextNAL(5, 0, decoder, prompt));
  EXPECT_GT(Document.Page().Packs[0].Offset, first.Offset);
  EXPECT_EQ(Document.Page().Packs[0].Header & 0x1F, 5);
  const int64_t before = First();
  EXPECT_FALSE(Navigator.FindNextNAL(11, 0, decoder, prompt));
  EXPECT_EQ(First(), before);
  EXPECT_EQ(prompt.Texts(), std::vector<std::string>{"Not found"});

  TVelarinDocument none;
  TPageNavigator idle(none);
  TPackDecoder noDecoder(none);
  EXPECT_FALSE(idle.FindNextNAL(7, 0, noDecoder, prompt));
  EXPECT_EQ(prompt.Texts().back(), "No file loaded.");
}

TEST_F(PageNavigation, PageClipboardLines) {
  const std::string text = PageClipboardText(Document.Page());
  const std::string row0 = "0x0000000000000000, " + std::to_string(Document.Page().Packs[0].Length) +
                           ", 0x0000000167, Sequence parameter set, , \r\n";
  EXPECT_EQ(text.substr(0, row0.size()), row0);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kRows);
}

TEST(PageNavigationRules, ScrollBarScaleAndWheelKeys) {
  EXPECT_EQ(ListScrollMaximum(0), 0);
  EXPECT_EQ(ListScrollMaximum(100), 0);
  EXPECT_EQ(ListScrollMaximum(101), 0);
  EXPECT_EQ(ListScrollMaximum(250), 1);
  EXPECT_EQ(ListScrollMaximum(int64_t{1} << 50), INT32_MAX);  // files beyond 200 GiB keep a valid range
  EXPECT_EQ(ListScrollPosition(123456), 1234);
  EXPECT_EQ(WheelKey(120, false), TListKey::Up);
  EXPECT_EQ(WheelKey(120, true), TListKey::PageUp);
  EXPECT_EQ(WheelKey(-120, false), TListKey::Down);
  EXPECT_EQ(WheelKey(0, true), TListKey::PageDown);
}

TEST(PageNavigationRules, EmptyAndClosedDocumentsNeverMove) {
  TVelarinDocument none;
  TPageNavigator navigator(none);
  navigator.SetRowsCount(1000);
  EXPECT_EQ(navigator.RowsCount(), kMaxPageRows);
  navigator.Reset();
  for (const TListKey key :
       {TListKey::Up, TListKey::Down, TListKey::PageUp, TListKey::PageDown, TListKey::Home, TListKey::End})
    EXPECT_LE(navigator.KeyDown(key, 0), 0);
  navigator.ScrollBarMoved(500);
  EXPECT_EQ(none.Page().Count, 0);

  const std::string empty = test::WriteFixture("empty.264", {});
  TVelarinDocument document;
  ASSERT_TRUE(document.LoadFile(empty, true));
  TPageNavigator onEmpty(document);
  onEmpty.Reset();
  for (const TListKey key :
       {TListKey::Up, TListKey::Down, TListKey::PageUp, TListKey::PageDown, TListKey::Home, TListKey::End})
    EXPECT_LE(onEmpty.KeyDown(key, 0), 0);
  onEmpty.ScrollBarMoved(3);
  EXPECT_EQ(document.Page().Count, 0);
}

}  // namespace
}  // namespace velarin
