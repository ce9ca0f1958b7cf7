// The visible window of a graph: span, zoom steps, scroll range and the
// labels beside the scroll bar, and which bar a click selects.
#include "graphs/graph_view.h"

#include <gtest/gtest.h>

namespace velarin {
namespace {

TEST(GraphView, StartsWithFortyBars) {
  TGraphView view;
  EXPECT_EQ(view.Minimum(), -0.5);
  EXPECT_EQ(view.Maximum(), 39.5);
  EXPECT_EQ(view.Span(), 40);
  EXPECT_EQ(view.FirstLabel(), 0);
  EXPECT_EQ(view.LastLabel(), 39);
  EXPECT_EQ(view.ScrollMax(), 0);
}

TEST(GraphView, ZoomStaysBetweenFortyAndOneHundredTwentyInStepsOfTwenty) {
  TGraphView view;
  view.ZoomIn(1000);
  EXPECT_EQ(view.Span(), 40);
  const int32_t out[] = {60, 80, 100, 120, 120};
  for (int32_t span : out) {
    view.ZoomOut(1000);
    EXPECT_EQ(view.Span(), span);
    EXPECT_EQ(view.ScrollMax(), 1000 - span);
  }
  const int32_t in[] = {100, 80, 60, 40, 40};
  for (int32_t span : in) {
    view.ZoomIn(1000);
    EXPECT_EQ(view.Span(), span);
    EXPECT_EQ(view.LastLabel() - view.FirstLabel() + 1, span);
  }
}

TEST(GraphView, ShortStreamHasNoScrollRangeButStillZoomsOut) {
  TGraphView view;
  view.RefreshScrollBar(25);
  EXPECT_EQ(view.ScrollMax(), 0);
  view.ZoomIn(25);
  EXPECT_EQ(view.Span(), 40);
  view.ZoomOut(25);
  EXPECT_EQ(view.Span(), 60);
  EXPECT_EQ(view.ScrollMax(), 0);
}

TEST(GraphView, ScrollMovesTheAxisAndKeepsTheSpan) {
  TGraphView view;
  view.RefreshScrollBar(500);
  EXPECT_EQ(view.ScrollMax(), 460);
  view.ScrollTo(100);
  EXPECT_EQ(view.Minimum(), 99.5);
  EXPECT_EQ(view.Maximum(), 139.5);
  EXPECT_EQ(view.FirstLabel(), 100);
  EXPECT_EQ(view.LastLabel(), 139);
  view.SetScrollPosition(10000);  // clamped to the range
  EXPECT_EQ(view.ScrollPosition(), 460);
  EXPECT_EQ(view.LastLabel(), 499);
  view.SetScrollPosition(-3);
  EXPECT_EQ(view.ScrollPosition(), 0);
  EXPECT_EQ(view.Minimum(), -0.5);
}

TEST(GraphView, ZoomingOutAtTheEndPullsTheScrollPositionBack) {
  TGraphView view;
  view.RefreshScrollBar(100);
  view.SetScrollPosition(60);  // bars 60..99
  view.ZoomOut(100);           // span 60: the range shrinks to 40
  EXPECT_EQ(view.ScrollMax(), 40);
  EXPECT_EQ(view.ScrollPosition(), 40);
  EXPECT_EQ(view.FirstLabel(), 40);
  EXPECT_EQ(view.LastLabel(), 99);
}

TEST(GraphView, ClickSelectsTheBarUnderTheMouseOrTheNearestVisible) {
  TGraphView view;
  view.RefreshScrollBar(300);
  view.ScrollTo(100);  // bars 100..139
  struct TCase {
    double X;
    int32_t Count;
    int32_t Expected;
  } cases[] = {
      {120.0, 300, 120}, {120.4, 300, 120}, {119.6, 300, 120}, {99.9, 300, 100},  {50, 300, 100},
      {139.2, 300, 139}, {145, 300, 139},   {125, 120, 119},   {120.5, 300, 120}, {121.5, 300, 122},
  };
  for (const TCase& c : cases) EXPECT_EQ(view.BarAt(c.X, c.Count), c.Expected) << c.X << " of " << c.Count;
}

TEST(GraphView, FrameNumbersAreLabelledAsDenseAsTheyFit) {
  struct TCase {
    int32_t Span, PlotPixels, LabelPixels, Step;
  } cases[] = {
      {40, 640, 10, 1},   {40, 640, 16, 1},    {40, 640, 17, 2}, {40, 640, 50, 5}, {120, 600, 50, 10},
      {120, 300, 50, 20}, {120, 100, 50, 100}, {1, 0, 50, 50},   {0, 640, 50, 1},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FrameAxisStep(c.Span, c.PlotPixels, c.LabelPixels), c.Step)
        << c.Span << " bars in " << c.PlotPixels << " px, labels " << c.LabelPixels << " px";
}

}  // namespace
}  // namespace velarin
