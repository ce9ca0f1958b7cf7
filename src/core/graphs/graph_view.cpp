#include "graphs/graph_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velarin {

int32_t RoundAxisValue(double Value) {
  const double rounded = std::nearbyint(Value);
  if (!(rounded > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(rounded < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

int32_t TGraphView::Span() const { return RoundAxisValue(FMaximum - FMinimum); }

int32_t TGraphView::FirstLabel() const { return RoundAxisValue(FMinimum + 0.5); }

int32_t TGraphView::LastLabel() const { return RoundAxisValue(FMaximum - 0.5); }

void TGraphView::ScrollTo(int32_t Position) {
  const int32_t span = Span();
  FScrollPosition = Position;
  FMinimum = Position - 0.5;
  FMaximum = FMinimum + span;
}

void TGraphView::SetScrollPosition(int32_t Position) {
  const int32_t clamped = std::clamp(Position, 0, FScrollMax);
  if (clamped != FScrollPosition) ScrollTo(clamped);
}

void TGraphView::RefreshScrollBar(int32_t BarCount) {
  const int32_t span = Span();
  FScrollMax = span < BarCount ? BarCount - span : 0;
  SetScrollPosition(FScrollPosition);
}

void TGraphView::ZoomIn(int32_t BarCount) {
  if (Span() > kInitialSpan) FMaximum -= kZoomStep;
  RefreshScrollBar(BarCount);
}

void TGraphView::ZoomOut(int32_t BarCount) {
  if (Span() < kMaxSpan) FMaximum += kZoomStep;
  RefreshScrollBar(BarCount);
}

int32_t TGraphView::BarAt(double X, int32_t BarCount) const {
  const int32_t first = std::max(FirstLabel(), 0);
  const int32_t last = std::min(LastLabel(), BarCount - 1);
  if (first > last) return std::max(last, 0);
  const int32_t x = RoundAxisValue(X);
  if (x < first) return first;
  if (x > last) return last;
  return x;
}

}  // namespace velarin

namespace velarin {

std::string FormatLeftAxisLabel(double Value, bool Plain) {
  if (Plain) return std::to_string(std::llround(Value));
  const bool negative = Value < 0;
  const long long thousandths = std::llround(std::fabs(Value) * 1000.0);
  std::string whole = thousandths / 1000 == 0 ? "" : std::to_string(thousandths / 1000);
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<size_t>(i), ",");
  std::string fraction = std::to_string(1000 + thousandths % 1000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string text = whole + (fraction.empty() ? "" : "." + fraction);
  return negative && !text.empty() ? "-" + text : text;
}

}  // namespace velarin

namespace velarin {

int32_t FrameAxisStep(int32_t Span, int32_t PlotPixels, int32_t LabelPixels) {
  const double barPixels = static_cast<double>(std::max(PlotPixels, 1)) / std::max(Span, 1);
  constexpr int32_t kMantissas[] = {1, 2, 5};
  for (int32_t scale = 1; scale <= 100000000; scale *= 10)
    for (const int32_t mantissa : kMantissas)
      if (mantissa * scale * barPixels >= LabelPixels) return mantissa * scale;
  return 1000000000;
}

}  // namespace velarin
