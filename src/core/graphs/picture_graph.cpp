#include "graphs/picture_graph.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "graphs/graph_view.h"
#include "io/offset_text.h"

namespace velarin {
namespace {

// A limit this far above the data would squeeze the data to the bottom: it is
// left off the scale and only named in the note.
constexpr double kLimitScaleFactor = 4.0;
constexpr double kHeadroom = 1.1;
constexpr double kMaxQP = 51;
constexpr double kQPStep = 10;
constexpr int32_t kMaxValueTicks = 16;

// The frame graph's colours, one slot each; drawn in this order, so that the
// I pictures of a dense column stay visible on top.
constexpr std::array<TGraphColour, 4> kTypeSlotColours{kGraphGrey, kGraphGreen, kGraphBlue, kGraphRed};
// Slot by frame type code: I 0, P 1, B 2, SI 3, SP 4, anything else grey.
constexpr std::array<uint8_t, 8> kSlotOfFrameType{3, 2, 1, 3, 2, 0, 0, 0};
uint8_t TypeSlot(int32_t FrameType) {
  return FrameType >= 0 && FrameType < 8 ? kSlotOfFrameType[static_cast<size_t>(FrameType)] : 0;
}

}  // namespace

double NiceAxisStep(double Range, int32_t Steps) {
  if (!(Range > 0) || Steps <= 0) return 1;
  const double rough = Range / Steps;
  const double scale = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * scale >= rough) return m * scale;
  return 10 * scale;
}

void TPictureGraph::SetData(TPictureGraphData Data) {
  FData = std::move(Data);
  ++FVersion;
  KeepInRange();
}

void TPictureGraph::Clear() {
  FData = {};
  ++FVersion;
  FFirst = 0;
  FSpan = 0;
  FLastIndex = -1;
}

void TPictureGraph::KeepInRange() {
  if (FSpan != 0 && FSpan >= Count()) FSpan = 0;
  FFirst = std::clamp<int64_t>(FFirst, 0, std::max<int64_t>(ScrollMax(), 0));
  if (FLastIndex >= Count()) FLastIndex = Count() - 1;
}

int64_t TPictureGraph::Span() const { return FSpan == 0 ? Count() : std::min(FSpan, Count()); }

void TPictureGraph::ScrollTo(int64_t First) {
  FFirst = std::clamp<int64_t>(First, 0, std::max<int64_t>(ScrollMax(), 0));
}

void TPictureGraph::ZoomIn() {
  const int64_t span = Span();
  if (span <= kMinSpan) return;
  FSpan = std::max(kMinSpan, span / 2);
  // The selected picture stays in view when it was.
  if (HasSelection() && FLastIndex >= FFirst && FLastIndex < FFirst + span && FLastIndex >= FFirst + FSpan)
    FFirst = FLastIndex - FSpan / 2;
  KeepInRange();
}

void TPictureGraph::ZoomOut() {
  if (FSpan == 0) return;
  FSpan *= 2;
  KeepInRange();
}

bool TPictureGraph::SelectFromIndex(int64_t Index, int64_t Interval) {
  if (Count() == 0) return false;
  const int64_t wanted = std::clamp<int64_t>(Index + Interval, 0, Count() - 1);
  if (wanted < FFirst || wanted >= FFirst + Span()) ScrollTo(wanted);
  FLastIndex = wanted;
  return true;
}

bool TPictureGraph::KeyDown(TGraphKey Key) {
  const int64_t from = std::max<int64_t>(FLastIndex, 0);
  switch (Key) {
    case TGraphKey::Up:
    case TGraphKey::Left:
      return SelectFromIndex(from, -1);
    case TGraphKey::Down:
    case TGraphKey::Right:
      return SelectFromIndex(from, 1);
    case TGraphKey::PageUp:
      return SelectFromIndex(from, -Span());
    case TGraphKey::PageDown:
      return SelectFromIndex(from, Span());
    case TGraphKey::Home:
      return SelectFromIndex(0, 0);
    case TGraphKey::End:
      return SelectFromIndex(Count() - 1, 0);
  }
  return false;
}

std::optional<int64_t> TPictureGraph::IndexOfOffset(int64_t Offset) const {
  const auto& points = FData.Points;
  if (points.empty()) return std::nullopt;
  const auto after = std::upper_bound(points.begin(), points.end(), Offset,
                                      [](int64_t o, const TGraphPoint& p) { return o < p.Offset; });
  if (after == points.begin()) return 0;  // before the first picture: the first one
  const TGraphPoint& p = *(after - 1);
  if (Offset - p.Offset >= p.Size) return std::nullopt;
  return static_cast<int64_t>(after - points.begin()) - 1;
}

int32_t TPictureGraph::PixelOfIndex(int64_t Index, int32_t Width) const {
  const int64_t span = std::max<int64_t>(Span(), 1);
  const int64_t pixel = (Index - FFirst) * Width / span;
  return static_cast<int32_t>(std::clamp<int64_t>(pixel, INT32_MIN, INT32_MAX));
}

std::optional<int64_t> TPictureGraph::IndexAtPixel(int32_t X, int32_t Width) const {
  const int64_t span = Span();
  if (span == 0 || Width <= 0) return std::nullopt;
  const int64_t x = std::clamp(X, 0, Width - 1);
  // The first picture of the column; for pictures wider than a column, the one spanning it.
  int64_t k = (x * span + Width - 1) / Width;
  if (k >= span || k * Width / span > x) k = ((x + 1) * span - 1) / Width;
  return FFirst + std::min(k, span - 1);
}

double TPictureGraph::AxisMinimum() const {
  return FData.Kind == TPictureGraphKind::QP ? std::min(0.0, FData.DataMin) : 0.0;
}

double TPictureGraph::AxisMaximum() const {
  if (FData.Kind == TPictureGraphKind::QP) return std::max(kMaxQP, FData.DataMax);
  double top = FData.DataMax;
  for (const TGraphLimit& limit : FData.Limits)
    if (FData.DataMax <= 0 || limit.Value <= kLimitScaleFactor * FData.DataMax) top = std::max(top, limit.Value);
  return top > 0 ? top * kHeadroom : 1.0;
}

const std::vector<TPictureGraph::TColumn>& TPictureGraph::Columns(int32_t Width) const {
  const int64_t span = Span();
  if (FCache.Version == FVersion && FCache.First == FFirst && FCache.Span == span && FCache.Width == Width)
    return FCache.Columns;
  FCache = {FVersion, FFirst, span, Width, {}};
  std::vector<TColumn>& columns = FCache.Columns;
  columns.reserve(static_cast<size_t>(std::min<int64_t>(span, Width)));
  const TGraphPoint* points = FData.Points.data() + FFirst;
  // Column c holds the pictures k with k * Width / span == c: from
  // ceil(c * span / Width) up to the first of the next column.
  for (int64_t c = 0; c < Width && span > 0;) {
    const int64_t begin = (c * span + Width - 1) / Width;
    if (begin >= span) break;
    const int64_t left = begin * Width / span;
    if (left > c) {
      c = left;  // a picture wider than a column starts further right
      continue;
    }
    const int64_t end = std::min(((c + 1) * span + Width - 1) / Width, span);
    TColumn column;
    column.Left = static_cast<int32_t>(c);
    column.Right = static_cast<int32_t>(std::max(c, end * Width / span - 1));
    column.Count = end - begin;
    column.Low = points[begin].Low, column.High = points[begin].High;
    column.SecondLow = column.SecondHigh = points[begin].Second;
    for (int64_t k = begin; k < end; ++k) {
      const TGraphPoint& p = points[k];
      column.Low = std::min(column.Low, p.Low);
      column.High = std::max(column.High, p.High);
      column.SecondLow = std::min(column.SecondLow, p.Second);
      column.SecondHigh = std::max(column.SecondHigh, p.Second);
      column.SecondSum += p.Second;
      const uint8_t slot = TypeSlot(p.FrameType);
      column.SlotLow[slot] = column.Seen[slot] ? std::min(column.SlotLow[slot], p.Low) : p.Low;
      column.SlotHigh[slot] = column.Seen[slot] ? std::max(column.SlotHigh[slot], p.High) : p.High;
      column.Seen[slot] = true;
      column.Underflow |= p.Event == THrdEvent::Underflow;
      column.Overflow |= p.Event == THrdEvent::Overflow;
    }
    columns.push_back(column);
    c = column.Right + 1;
  }
  return columns;
}

TPlotScene TPictureGraph::Scene(int32_t Width, int32_t Height, int32_t LabelPixels) const {
  TPlotScene scene;
  if (Width <= 0 || Height <= 0) return scene;
  const double low = AxisMinimum(), high = AxisMaximum();
  const auto yOf = [&](double v) {
    const double f = std::clamp((v - low) / (high - low), 0.0, 1.0);
    return Height - 1 - static_cast<int32_t>(std::lround(f * (Height - 1)));
  };
  // QP every 10 (more apart when a damaged stream's QPs reach far below 0).
  const double step = FData.Kind == TPictureGraphKind::QP ? std::max(kQPStep, NiceAxisStep(high - low, 5))
                                                          : NiceAxisStep(high - low, 4);
  double v = std::ceil(low / step) * step;
  for (int32_t n = 0; v <= high && n < kMaxValueTicks; ++n, v += step)
    scene.ValueTicks.push_back({yOf(v), GroupedNumber(v)});
  for (const TGraphLimit& limit : FData.Limits)
    if (limit.Value >= low && limit.Value <= high)
      scene.Limits.push_back({yOf(limit.Value), limit.Colour, limit.Label + " " + GroupedNumber(limit.Value)});

  const int64_t span = Span();
  if (span == 0) return scene;
  const int32_t tickStep =
      FrameAxisStep(static_cast<int32_t>(std::min<int64_t>(span, INT32_MAX)), Width, std::max(LabelPixels, 1));
  for (int64_t i = (FFirst + tickStep - 1) / tickStep * tickStep; i < FFirst + span; i += tickStep)
    scene.PictureTicks.push_back(
        {(PixelOfIndex(i, Width) + std::max(PixelOfIndex(i + 1, Width) - 1, PixelOfIndex(i, Width))) / 2,
         std::to_string(i)});

  const bool qp = FData.Kind == TPictureGraphKind::QP;
  const bool cpb = FData.Kind == TPictureGraphKind::CpbBuffer;
  TPlotLine main{kGraphNavy, {}};
  TPlotLine second{kGraphGreen, {}};
  main.Points.reserve(static_cast<size_t>(std::min<int64_t>(span, Width)) * 2);
  second.Points.reserve(main.Points.capacity());
  std::array<std::vector<TPlotBar>, kTypeSlotColours.size()> slotBars;
  const auto addPair = [](TPlotLine& Line, int32_t X, int32_t First, int32_t Then) {
    Line.Points.push_back({X, First});
    if (Then != First) Line.Points.push_back({X, Then});
  };
  const auto flush = [&](const TColumn& c) {
    const int32_t centre = (c.Left + c.Right) / 2;
    if (qp) {
      // A gap between pictures wide enough to show one.
      const int32_t right = c.Right - c.Left >= 3 ? c.Right - 1 : c.Right;
      for (size_t s = 0; s < kTypeSlotColours.size(); ++s) {
        if (!c.Seen[s]) continue;
        const int32_t top = yOf(c.SlotHigh[s]);
        slotBars[s].push_back({c.Left, top, right, std::max(yOf(c.SlotLow[s]), top + 1), kTypeSlotColours[s]});
      }
      const int32_t mean = yOf(c.SecondSum / static_cast<double>(c.Count));
      scene.Averages.push_back({c.Left, mean, right, mean, kGraphBlack});
      return;
    }
    if (cpb) {
      addPair(main, centre, yOf(c.High), yOf(c.Low));
    } else {
      addPair(main, centre, yOf(c.Low), yOf(c.High));
      addPair(second, centre, yOf(c.SecondLow), yOf(c.SecondHigh));
    }
    if (c.Underflow) scene.Marks.push_back({centre, Height - 1, THrdEvent::Underflow});
    if (c.Overflow) scene.Marks.push_back({centre, 0, THrdEvent::Overflow});
  };

  for (const TColumn& column : Columns(Width)) flush(column);
  // One colour after the other (the painter draws each in one batch), I last: on top.
  for (const std::vector<TPlotBar>& bars : slotBars) scene.Bars.insert(scene.Bars.end(), bars.begin(), bars.end());
  if (!qp) scene.Lines.push_back(std::move(main));
  if (!qp && !cpb) scene.Lines.push_back(std::move(second));

  if (HasSelection() && FLastIndex >= FFirst && FLastIndex < FFirst + span) {
    scene.SelectedLeft = PixelOfIndex(FLastIndex, Width);
    scene.SelectedRight = std::max(PixelOfIndex(FLastIndex + 1, Width) - 1, scene.SelectedLeft);
  }
  return scene;
}

TGraphDetails TPictureGraph::Details() const {
  TGraphDetails details;
  if (!HasSelection()) return details;
  const TGraphPoint& p = FData.Points[static_cast<size_t>(FLastIndex)];
  details.Offset = FormatOffset(p.Offset);
  details.Size = std::to_string(p.Size);
  details.Frame = std::to_string(FLastIndex);
  const TFrameTypeText type = FrameTypeText(p.FrameType);
  details.Type = type.Text;
  details.TypeColour = type.Colour;
  return details;
}

std::string TPictureGraph::ValueText() const {
  if (!HasSelection()) return "";
  const TGraphPoint& p = FData.Points[static_cast<size_t>(FLastIndex)];
  char text[160];
  const double time = HasTime(p.Time) ? p.Time : 0;
  switch (FData.Kind) {
    case TPictureGraphKind::Bitrate:
      std::snprintf(text, sizeof text, "%.3f s: %s bit/s, GOP %s bit/s", time, GroupedNumber(p.High).c_str(),
                    GroupedNumber(p.Second).c_str());
      break;
    case TPictureGraphKind::CpbBuffer:
      std::snprintf(text, sizeof text, "%.3f s: %s bits before removal, %s after%s%s", time,
                    GroupedNumber(p.High).c_str(), GroupedNumber(p.Low).c_str(), p.Event == THrdEvent::None ? "" : ", ",
                    HrdEventName(p.Event));
      break;
    case TPictureGraphKind::QP:
      std::snprintf(text, sizeof text, "QP min %.0f, avg %.2f, max %.0f", static_cast<double>(p.Low),
                    static_cast<double>(p.Second), static_cast<double>(p.High));
      break;
  }
  return text;
}

}  // namespace velarin
