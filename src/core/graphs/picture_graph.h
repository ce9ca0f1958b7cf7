// TPictureGraph is what the graph window decides for the bitrate, CPB buffer
// and QP graphs, without the window: which pictures are visible (from all of
// them down to 40), which one is selected, what the fields under the chart
// say, and the scene to paint for a plot of a given size. The scene is built
// from the visible pictures only; when there are more of them than pixel
// columns, each column carries the smallest and largest values of its
// pictures, so a redraw costs the visible pictures once and the painting the
// plot's width.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphs/frame_diagram.h"
#include "graphs/picture_graph_data.h"

namespace velarin {

struct TPlotPoint {
  int32_t X;
  int32_t Y;
};

// A filled rectangle, corners included.
struct TPlotBar {
  int32_t Left, Top, Right, Bottom;
  TGraphColour Colour;
};

struct TPlotLine {
  TGraphColour Colour;
  std::vector<TPlotPoint> Points;
};

struct TPlotLimit {
  int32_t Y;
  TGraphColour Colour;
  std::string Label;
};

struct TPlotMark {
  int32_t X;
  int32_t Y;
  THrdEvent Event;  // underflow marks sit on the bottom edge, overflow marks on the top
};

struct TPlotTick {
  int32_t Pixel;
  std::string Text;
};

// Pixel coordinates inside the plot: x from 0 to Width - 1 left to right,
// y from 0 (top) to Height - 1.
struct TPlotScene {
  std::vector<TPlotBar> Bars;
  std::vector<TPlotBar> Averages;  // QP: a black row across each picture's bar at its mean
  std::vector<TPlotLine> Lines;
  std::vector<TPlotLimit> Limits;
  std::vector<TPlotMark> Marks;
  std::vector<TPlotTick> ValueTicks;
  std::vector<TPlotTick> PictureTicks;
  // Columns of the selected picture; Left -1 when it is not visible.
  int32_t SelectedLeft = -1;
  int32_t SelectedRight = -1;
};

class TPictureGraph {
 public:
  static constexpr int64_t kMinSpan = 40;

  // New data for the same stream (grown, or another schedule): view and
  // selection are kept, within the new number of points.
  void SetData(TPictureGraphData Data);
  // No data, nothing selected, the whole stream in view.
  void Clear();
  const TPictureGraphData& Data() const { return FData; }
  int64_t Count() const { return static_cast<int64_t>(FData.Points.size()); }

  // The visible pictures: First .. First + Span() - 1.
  int64_t First() const { return FFirst; }
  int64_t Span() const;
  bool WholeStream() const { return FSpan == 0; }
  int64_t ScrollMax() const { return Count() - Span(); }
  void ScrollTo(int64_t First);
  // Half as many pictures (not fewer than kMinSpan) around the same first
  // one; twice as many, up to the whole stream.
  void ZoomIn();
  void ZoomOut();

  int64_t LastIndex() const { return FLastIndex; }
  bool HasSelection() const { return FLastIndex >= 0 && FLastIndex < Count(); }
  // Selects point Index + Interval (clamped), scrolled to the left edge when
  // it is out of view; false when there is nothing to select.
  bool SelectFromIndex(int64_t Index, int64_t Interval);
  bool KeyDown(TGraphKey Key);
  // The point whose picture holds byte Offset (the last starting at or before
  // it, while the offset is inside that picture).
  std::optional<int64_t> IndexOfOffset(int64_t Offset) const;
  // The visible point under pixel column X of a plot Width pixels wide.
  std::optional<int64_t> IndexAtPixel(int32_t X, int32_t Width) const;
  // Column range of point Index in a plot Width wide (any index, visible or not).
  int32_t PixelOfIndex(int64_t Index, int32_t Width) const;

  // Value axis: Minimum at the bottom edge, Maximum at the top.
  double AxisMinimum() const;
  double AxisMaximum() const;
  // What to paint in a Width x Height plot; bottom-axis labels at least
  // LabelPixels apart.
  TPlotScene Scene(int32_t Width, int32_t Height, int32_t LabelPixels) const;

  // Fields under the chart for the selected point.
  TGraphDetails Details() const;
  // The value field: the point's time and values.
  std::string ValueText() const;

 private:
  // The values of the pictures that fall in one pixel column (or of the one
  // picture that spans several columns).
  struct TColumn {
    int32_t Left = 0;
    int32_t Right = 0;
    int64_t Count = 0;
    float Low = 0, High = 0, SecondLow = 0, SecondHigh = 0;
    double SecondSum = 0;
    std::array<bool, 4> Seen{};
    std::array<float, 4> SlotLow{}, SlotHigh{};
    bool Underflow = false, Overflow = false;
  };
  void KeepInRange();
  // The columns of the visible pictures in a plot Width wide, kept until the
  // data, the view or the width change: a redraw for a new selection or an
  // uncovered window costs only the painting.
  const std::vector<TColumn>& Columns(int32_t Width) const;

  TPictureGraphData FData;
  uint64_t FVersion = 0;  // counts SetData and Clear
  struct TColumnCache {
    uint64_t Version = UINT64_MAX;
    int64_t First = -1, Span = -1;
    int32_t Width = -1;
    std::vector<TColumn> Columns;
  };
  mutable TColumnCache FCache;
  int64_t FFirst = 0;
  int64_t FSpan = 0;  // 0: the whole stream
  int64_t FLastIndex = -1;
};

// Value-axis step: 1, 2 or 5 times a power of ten, about Range / Steps.
double NiceAxisStep(double Range, int32_t Steps);

}  // namespace velarin
