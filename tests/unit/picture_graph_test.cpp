// The drawing model of the bitrate, CPB buffer and QP graphs on data made up
// point by point: per-column minimum and maximum when pictures outnumber the
// pixels, hit testing both ways, the offset lookup of the NAL list's
// selection, zoom and scrolling, the limit lines' rows and the QP colours.
#include "graphs/picture_graph.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velarin {
namespace {

TGraphPoint Point(int64_t Index, float Low, float High, float Second = 0, int32_t FrameType = 1) {
  return {Index * 1000, 900, Index / 25.0, Low, High, Second, FrameType, THrdEvent::None};
}

TPictureGraphData Flat(TPictureGraphKind Kind, int64_t Count, float Value) {
  TPictureGraphData data;
  data.Kind = Kind;
  for (int64_t i = 0; i < Count; ++i) data.Points.push_back(Point(i, Value, Value, Value));
  data.DataMin = data.DataMax = Value;
  return data;
}

TEST(PictureGraph, DenseColumnsKeepTheirPeaks) {
  // 10,000 pictures in 100 columns: one spike per column would vanish if a
  // column showed a single picture.
  TPictureGraphData data = Flat(TPictureGraphKind::Bitrate, 10000, 1000);
  data.Points[4321].Low = data.Points[4321].High = 9000;
  data.DataMax = 9000;
  TPictureGraph graph;
  graph.SetData(data);
  ASSERT_EQ(graph.Span(), 10000);
  const TPlotScene scene = graph.Scene(100, 200, 30);
  const TPlotLine& rate = scene.Lines.at(0);
  // Two points (low, high) for the spiked column 43, one for every other.
  EXPECT_EQ(rate.Points.size(), 101u);
  const auto top = std::min_element(rate.Points.begin(), rate.Points.end(),
                                    [](const TPlotPoint& a, const TPlotPoint& b) { return a.Y < b.Y; });
  EXPECT_EQ(top->X, 43);
  // 9000 of an axis to 9900 (10 % headroom): row 199 - round(9000 / 9900 * 199).
  EXPECT_EQ(top->Y, 199 - 181);
  for (const TPlotPoint& p : rate.Points) EXPECT_TRUE(p.X >= 0 && p.X < 100);
}

TEST(PictureGraph, PixelAndIndexAgree) {
  struct TCase {
    int64_t Count;
    int32_t Width;
  };
  for (const TCase c : {TCase{7, 500}, TCase{40, 640}, TCase{1000, 333}, TCase{500000, 620}}) {
    TPictureGraph graph;
    graph.SetData(Flat(TPictureGraphKind::QP, c.Count, 30));
    // Every column hits a picture whose columns hold it.
    for (int32_t x = 0; x < c.Width; ++x) {
      const std::optional<int64_t> index = graph.IndexAtPixel(x, c.Width);
      ASSERT_TRUE(index.has_value());
      const int32_t left = graph.PixelOfIndex(*index, c.Width);
      const int32_t next = graph.PixelOfIndex(*index + 1, c.Width);
      EXPECT_LE(left, x) << c.Count << " pictures, column " << x;
      EXPECT_TRUE(next > x || (next == left && left == x)) << c.Count << " pictures, column " << x;
    }
    // Every picture is found at its own column when pictures are wider than pixels.
    if (c.Count <= c.Width) {
      for (int64_t i = 0; i < c.Count; ++i) EXPECT_EQ(graph.IndexAtPixel(graph.PixelOfIndex(i, c.Width), c.Width), i);
    }
    // Outside the plot: the nearest edge column; a column of many pictures
    // gives its first.
    EXPECT_EQ(graph.IndexAtPixel(-5, c.Width), 0);
    EXPECT_EQ(graph.IndexAtPixel(c.Width + 5, c.Width), graph.IndexAtPixel(c.Width - 1, c.Width));
    if (c.Count <= c.Width) {
      EXPECT_EQ(graph.IndexAtPixel(c.Width + 5, c.Width), c.Count - 1);
    } else {
      EXPECT_EQ(graph.PixelOfIndex(*graph.IndexAtPixel(c.Width - 1, c.Width) - 1, c.Width), c.Width - 2);
    }
  }
  TPictureGraph empty;
  EXPECT_FALSE(empty.IndexAtPixel(3, 100).has_value());
  EXPECT_TRUE(empty.Scene(100, 100, 30).Lines.empty());
}

TEST(PictureGraph, OffsetsOfTheNalList) {
  TPictureGraph graph;
  TPictureGraphData data = Flat(TPictureGraphKind::QP, 5, 30);  // pictures at 0, 1000, ... 900 bytes each
  for (TGraphPoint& p : data.Points) p.Offset += 100;
  graph.SetData(data);
  EXPECT_EQ(graph.IndexOfOffset(0), 0);  // before the first picture: the first
  EXPECT_EQ(graph.IndexOfOffset(100), 0);
  EXPECT_EQ(graph.IndexOfOffset(999), 0);
  EXPECT_FALSE(graph.IndexOfOffset(1000).has_value());  // between pictures (a unit outside any)
  EXPECT_EQ(graph.IndexOfOffset(1100), 1);
  EXPECT_EQ(graph.IndexOfOffset(4999), 4);
  EXPECT_FALSE(graph.IndexOfOffset(5000).has_value());
}

TEST(PictureGraph, ZoomScrollAndKeys) {
  TPictureGraph graph;
  graph.SetData(Flat(TPictureGraphKind::Bitrate, 1000, 5));
  EXPECT_TRUE(graph.WholeStream());
  graph.ZoomIn();
  EXPECT_EQ(graph.Span(), 500);
  for (int i = 0; i < 10; ++i) graph.ZoomIn();
  EXPECT_EQ(graph.Span(), TPictureGraph::kMinSpan);
  EXPECT_EQ(graph.ScrollMax(), 1000 - TPictureGraph::kMinSpan);
  graph.ScrollTo(5000);
  EXPECT_EQ(graph.First(), graph.ScrollMax());
  // Selecting out of view brings the picture to the left edge where it can.
  EXPECT_TRUE(graph.SelectFromIndex(100, 0));
  EXPECT_EQ(graph.First(), 100);
  EXPECT_TRUE(graph.KeyDown(TGraphKey::PageDown));
  EXPECT_EQ(graph.LastIndex(), 140);
  EXPECT_TRUE(graph.KeyDown(TGraphKey::End));
  EXPECT_EQ(graph.LastIndex(), 999);
  EXPECT_TRUE(graph.KeyDown(TGraphKey::Down));
  EXPECT_EQ(graph.LastIndex(), 999);
  EXPECT_EQ(graph.First(), 960);
  EXPECT_TRUE(graph.KeyDown(TGraphKey::Home));
  EXPECT_TRUE(graph.KeyDown(TGraphKey::Up));
  EXPECT_EQ(graph.LastIndex(), 0);
  for (int i = 0; i < 10; ++i) graph.ZoomOut();
  EXPECT_TRUE(graph.WholeStream());
  EXPECT_EQ(graph.First(), 0);
  // Fewer points (another schedule, a shorter stream) pull the selection back.
  graph.SelectFromIndex(900, 0);
  graph.SetData(Flat(TPictureGraphKind::Bitrate, 10, 5));
  EXPECT_EQ(graph.LastIndex(), 9);
  TPictureGraph empty;
  EXPECT_FALSE(empty.KeyDown(TGraphKey::End));
  EXPECT_FALSE(empty.HasSelection());
}

TEST(PictureGraph, LimitLinesOnTheScaleOrNamedOnly) {
  TPictureGraphData data = Flat(TPictureGraphKind::Bitrate, 50, 1000);
  data.Limits = {{1500, kGraphOrange, "HRD bit_rate"}, {50000, kGraphRed, "MaxBR (level 3)"}};
  TPictureGraph graph;
  graph.SetData(data);
  // The HRD rate sets the scale; MaxBR, 50 times the data, stays off it.
  EXPECT_DOUBLE_EQ(graph.AxisMaximum(), 1500 * 1.1);
  const TPlotScene scene = graph.Scene(400, 111, 30);
  ASSERT_EQ(scene.Limits.size(), 1u);
  EXPECT_EQ(scene.Limits[0].Colour, kGraphOrange);
  EXPECT_EQ(scene.Limits[0].Label, "HRD bit_rate 1,500");
  EXPECT_EQ(scene.Limits[0].Y, 110 - 100);  // 1500 / 1650 of 110 rows
  // Both within four times the data: both drawn.
  data.Limits[1].Value = 3000;
  graph.SetData(data);
  EXPECT_EQ(graph.Scene(400, 111, 30).Limits.size(), 2u);
}

TEST(PictureGraph, QpBarsInTheFrameGraphColours) {
  TPictureGraphData data;
  data.Kind = TPictureGraphKind::QP;
  // I P B B, QP ranges 20..22, 25..25, 28..31, 30..30.
  data.Points = {Point(0, 20, 22, 21, 0), Point(1, 25, 25, 25, 1), Point(2, 28, 31, 29.5f, 2), Point(3, 30, 30, 30, 2)};
  data.DataMin = 20;
  data.DataMax = 31;
  TPictureGraph graph;
  graph.SetData(data);
  EXPECT_EQ(graph.AxisMinimum(), 0);
  EXPECT_EQ(graph.AxisMaximum(), 51);
  TPlotScene wide = graph.Scene(400, 52, 30);  // a row per QP step: row = 51 - QP
  // Grouped by colour, I last: B B, P, I.
  ASSERT_EQ(wide.Bars.size(), 4u);
  const TPlotBar& i = wide.Bars[3];
  EXPECT_EQ(i.Colour, kGraphRed);
  EXPECT_EQ(i.Left, 0);
  EXPECT_EQ(i.Right, 98);  // a column of gap before the next picture
  EXPECT_EQ(i.Top, 51 - 22);
  EXPECT_EQ(i.Bottom, 51 - 20);
  EXPECT_EQ(wide.Bars[2].Colour, kGraphBlue);
  EXPECT_EQ(wide.Bars[2].Left, 100);
  EXPECT_EQ(wide.Bars[2].Bottom, wide.Bars[2].Top + 1);  // one QP still shows
  EXPECT_EQ(wide.Bars[0].Colour, kGraphGreen);
  EXPECT_EQ(wide.Bars[0].Left, 200);
  EXPECT_EQ(wide.Bars[1].Left, 300);
  ASSERT_EQ(wide.Averages.size(), 4u);
  EXPECT_EQ(wide.Averages[0].Top, 51 - 21);
  EXPECT_EQ(wide.Averages[0].Right, 98);
  // All four in one column: B, P, then I drawn last, on top.
  TPlotScene narrow = graph.Scene(1, 52, 30);
  ASSERT_EQ(narrow.Bars.size(), 3u);
  EXPECT_EQ(narrow.Bars[0].Colour, kGraphGreen);
  EXPECT_EQ(narrow.Bars[0].Top, 51 - 31);
  EXPECT_EQ(narrow.Bars[2].Colour, kGraphRed);
  // A damaged stream's QP far below 0 widens the scale and spaces its labels.
  data.Points[1].Low = -2e9f;
  data.DataMin = -2e9;
  graph.SetData(data);
  const TPlotScene damaged = graph.Scene(400, 52, 30);
  EXPECT_GE(damaged.ValueTicks.size(), 2u);
  EXPECT_LE(damaged.ValueTicks.size(), 16u);
  EXPECT_EQ(PictureFrameType(1 | 4), 2);  // a picture of I and B slices is a B picture
  EXPECT_EQ(PictureFrameType(1), 0);
  EXPECT_EQ(PictureFrameType(0), 7);
}

TEST(PictureGraph, BufferEventsAreMarked) {
  TPictureGraphData data = Flat(TPictureGraphKind::CpbBuffer, 300, 100);
  data.Points[120].Event = THrdEvent::Underflow;
  data.Points[250].Event = THrdEvent::Overflow;
  TPictureGraph graph;
  graph.SetData(data);
  const TPlotScene scene = graph.Scene(150, 80, 30);
  ASSERT_EQ(scene.Marks.size(), 2u);
  EXPECT_EQ(scene.Marks[0].Event, THrdEvent::Underflow);
  EXPECT_EQ(scene.Marks[0].X, 60);
  EXPECT_EQ(scene.Marks[0].Y, 79);
  EXPECT_EQ(scene.Marks[1].Event, THrdEvent::Overflow);
  EXPECT_EQ(scene.Marks[1].Y, 0);
  graph.SelectFromIndex(120, 0);
  EXPECT_NE(graph.ValueText().find("underflow"), std::string::npos);
  EXPECT_EQ(graph.Details().Offset, "0x000000000001D4C0");
}

}  // namespace
}  // namespace velarin
