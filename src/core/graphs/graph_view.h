// The visible part of a graph: the bottom axis range (bar i stands at x = i,
// the range runs from half a bar before the first visible bar to half a bar
// after the last) and the scroll bar that moves it. Between 40 and 120 bars
// are visible, in steps of 20.
#pragma once

#include <cstdint>
#include <string>

namespace velarin {

class TGraphView {
 public:
  static constexpr int32_t kInitialSpan = 40;
  static constexpr int32_t kMaxSpan = 120;
  static constexpr int32_t kZoomStep = 20;
  static constexpr int32_t kScrollLargeChange = 5;

  double Minimum() const { return FMinimum; }
  double Maximum() const { return FMaximum; }
  // Number of visible bars.
  int32_t Span() const;
  // Indexes shown left and right of the scroll bar.
  int32_t FirstLabel() const;
  int32_t LastLabel() const;
  int32_t ScrollPosition() const { return FScrollPosition; }
  int32_t ScrollMax() const { return FScrollMax; }

  // The scroll bar moved to Position: the axis starts at that bar, span kept.
  void ScrollTo(int32_t Position);
  // Sets the scroll bar position clamped to 0..ScrollMax; the axis follows when
  // the position changes, as it does after a move by the user.
  void SetScrollPosition(int32_t Position);
  // Scroll range for BarCount bars: the bars that do not fit in the span; the
  // position is pulled back within it (and the axis with it).
  void RefreshScrollBar(int32_t BarCount);
  // Fewer (more) bars by kZoomStep, not below kInitialSpan (above kMaxSpan);
  // then the scroll range is refreshed for BarCount bars.
  void ZoomIn(int32_t BarCount);
  void ZoomOut(int32_t BarCount);
  // The bar a click at axis value X selects among the visible bars of
  // BarCount (at least one): the nearest visible one when X lies outside them.
  int32_t BarAt(double X, int32_t BarCount) const;

 private:
  double FMinimum = -0.5;
  double FMaximum = kInitialSpan - 0.5;
  int32_t FScrollPosition = 0;
  int32_t FScrollMax = 0;
};

// Rounds like the axis arithmetic always has: to nearest, halves to even.
int32_t RoundAxisValue(double Value);

// The step between frame-number labels of the bottom axis: the smallest of
// 1, 2, 5, 10, 20, 50, ... that keeps labels at least LabelPixels apart when
// Span bars fill PlotPixels.
int32_t FrameAxisStep(int32_t Span, int32_t PlotPixels, int32_t LabelPixels);

}  // namespace velarin

namespace velarin {

// A left-axis label: a rounded integer when Plain, else grouped by thousands
// with up to three decimals and no digit for a zero part ("1,234.5", ".25",
// "" for 0).
std::string FormatLeftAxisLabel(double Value, bool Plain);

}  // namespace velarin
