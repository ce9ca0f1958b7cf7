#include "document/window_placement.h"

#include <gtest/gtest.h>

namespace velarin {
namespace {

TEST(WindowPlacement, FirstStartFitsTheAvailableArea) {
  const TWindowRect large{0, 0, 1920, 1040};
  EXPECT_EQ(FirstStartPlacement(large, 1268, 500), (TWindowRect{192, 104, 1536, 832}));
  // 1600 x 1000 at 150 %: 1067 x 667 logical pixels, minus a panel.
  const TWindowRect scaled{0, 27, 1067, 640};
  const TWindowRect placed = FirstStartPlacement(scaled, 1268, 500);
  EXPECT_EQ(placed.Width, 960);
  EXPECT_EQ(placed.Height, 512);
  EXPECT_GE(placed.Left, 0);
  EXPECT_LE(placed.Left + placed.Width, 1067);
  EXPECT_GE(placed.Top, 27);
  // A second screen to the left.
  EXPECT_EQ(FirstStartPlacement({-1280, 0, 1280, 800}, 1268, 500), (TWindowRect{-1280 + 6, 80, 1268, 640}));
  EXPECT_EQ(FirstStartPlacement({0, 0, 1000, 400}, 1268, 500), (TWindowRect{50, 20, 900, 360}));
}

TEST(WindowPlacement, StoredGeometryIsPulledBackOntoTheScreen) {
  const TWindowRect area{0, 0, 1280, 800};
  struct TCase {
    TWindowRect Stored, Expected;
  } cases[] = {
      {{100, 50, 800, 500}, {100, 50, 800, 500}},      // fits: unchanged
      {{3000, 2000, 800, 500}, {480, 300, 800, 500}},  // on a screen that is gone
      {{-900, -50, 800, 500}, {0, 0, 800, 500}},
      {{10, 10, 2500, 1400}, {0, 0, 1280, 800}},  // larger than the screen
      {{900, 700, 800, 500}, {480, 300, 800, 500}},
  };
  for (const TCase& c : cases) EXPECT_EQ(FitOnScreen(c.Stored, area), c.Expected) << c.Stored.Left;
}

TEST(WindowPlacement, TheListNeverSqueezesTheTreeOut) {
  EXPECT_DOUBLE_EQ(ListPaneShare(700, 1268), 700.0 / 1268);
  EXPECT_DOUBLE_EQ(ListPaneShare(700, 800), 0.65);
  EXPECT_DOUBLE_EQ(ListPaneShare(10, 800), 0.2);
  EXPECT_DOUBLE_EQ(ListPaneShare(700, 0), 0.65);
}

}  // namespace
}  // namespace velarin
