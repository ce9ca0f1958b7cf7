/*
 * Paints the graph window's bar chart from a TFrameDiagram, which the chart only reads: a
 * button-coloured background, a white plot area, left-axis labels with light grid lines,
 * bottom-axis frame numbers with red grid lines, the bars, and a mark above the selected bar.
 * Horizontal pixels come from the diagram view's minimum and maximum, and vertical ones from its
 * left axis. paintEvent draws in a fixed order, so bars cover the grid and the plot frame goes
 * over everything. A left-button release inside the widget is mapped back to a bottom-axis value
 * and emitted as Clicked.
 */
#include "frame_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace velarin::gui {
namespace {

constexpr int kGridEvery = 40;    // a red grid line at every 40th frame number
constexpr int kMinBarPixels = 4;  // the smallest bar stays visible and clickable
constexpr int kMaxLeftLabels = 64;

}  // namespace

// The colour keeps red in its low byte, then green, then blue: 0x0000FF gives pure red and
// 0xFF0000 pure blue.
QColor ToQColor(TGraphColour Colour) {
  return QColor(static_cast<int>(Colour & 0xFF), static_cast<int>((Colour >> 8) & 0xFF),
                static_cast<int>((Colour >> 16) & 0xFF));
}

TFrameChart::TFrameChart(const TFrameDiagram& Diagram, QWidget* Parent) : QWidget(Parent), FDiagram(Diagram) {
  setObjectName("Chart1");
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The left margin fits the wider of the label for the axis maximum and "0000", plus 10 pixels.
// Width and height are kept at least 1, so the pixel mappings never divide by zero.
QRect TFrameChart::PlotRect() const {
  const QFontMetrics metrics(font());
  const TLeftAxis& axis = FDiagram.LeftAxis();
  const int label_width =
      std::max(metrics.horizontalAdvance(QString::fromStdString(FormatLeftAxisLabel(axis.Maximum, axis.PlainLabels))),
               metrics.horizontalAdvance("0000"));
  const int left = label_width + 10;
  const int top = metrics.height() + 10;  // room for the mark above the highest bar
  const int bottom = metrics.height() + 8;
  return QRect(left, top, std::max(width() - left - 10, 1), std::max(height() - top - bottom, 1));
}

double TFrameChart::PixelOfAxisValue(double Value) const {
  const QRect plot = PlotRect();
  const TGraphView& view = FDiagram.View();
  // Linear from the view to the plot: with a view of 0 to 40, a plot left edge of 50 and a width
  // of 400, value 10 maps to 150.
  return plot.left() + (Value - view.Minimum()) / (view.Maximum() - view.Minimum()) * plot.width();
}

double TFrameChart::AxisValueAt(int X) const {
  const QRect plot = PlotRect();
  const TGraphView& view = FDiagram.View();
  // Inverse of PixelOfAxisValue: pixel 150 in the same example gives 10.
  return view.Minimum() + (X - plot.left()) * (view.Maximum() - view.Minimum()) / plot.width();
}

// A bar is centred on its own index, so bar i spans the axis values i - 0.5 to i + 0.5.
int TFrameChart::BarCentre(int32_t Index) const { return static_cast<int>(std::lround(PixelOfAxisValue(Index))); }

int TFrameChart::PixelOfHeight(double Value, const QRect& Plot) const {
  const TLeftAxis& axis = FDiagram.LeftAxis();
  double fraction;
  if (axis.Maximum > axis.Minimum)
    fraction = (Value - axis.Minimum) / (axis.Maximum - axis.Minimum);
  else
    fraction = Value > 0 ? 1.0 : 0.0;  // all bars alike: full height
  // Values outside the axis range are clamped to the plot's bottom or top edge.
  fraction = std::clamp(fraction, 0.0, 1.0);
  // Measured up from the bottom: with a 0 to 1000 axis and a 201-pixel plot, 500 lands 100 pixels
  // above the bottom.
  return Plot.bottom() - static_cast<int>(std::lround(fraction * (Plot.height() - 1)));
}

void TFrameChart::DrawLeftAxis(QPainter& Painter, const QRect& Plot) const {
  const TLeftAxis& axis = FDiagram.LeftAxis();
  const QFontMetrics metrics(font());
  auto label = [&](double value) {
    const int y = PixelOfHeight(value, Plot);
    const QString text = QString::fromStdString(FormatLeftAxisLabel(value, axis.PlainLabels));
    Painter.setPen(Qt::black);
    Painter.drawLine(Plot.left() - 4, y, Plot.left(), y);
    Painter.drawText(QRect(0, y - metrics.height() / 2, Plot.left() - 6, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, text);
    Painter.setPen(QColor(220, 220, 220));
    Painter.drawLine(Plot.left() + 1, y, Plot.right(), y);
  };
  // An empty or inverted axis, or a non-positive increment, gets a single label, which also avoids
  // an endless loop.
  if (axis.Increment <= 0 || axis.Maximum <= axis.Minimum) {
    label(axis.Minimum);
    return;
  }
  // The first label is the first multiple of Increment at or above Minimum: a minimum of 3 with an
  // increment of 5 starts at 5.
  double value = std::ceil(axis.Minimum / axis.Increment) * axis.Increment;
  // Capped at kMaxLeftLabels, so a tiny increment cannot flood the axis.
  for (int n = 0; value <= axis.Maximum && n < kMaxLeftLabels; ++n, value += axis.Increment) label(value);
}

void TFrameChart::DrawBottomAxis(QPainter& Painter, const QRect& Plot) const {
  const TGraphView& view = FDiagram.View();
  const QFontMetrics metrics(font());
  // Frame (GOP) numbers, as many as fit side by side.
  const int32_t step = FrameAxisStep(view.Span(), Plot.width(), metrics.horizontalAdvance(QStringLiteral("000000")));
  // Labels start at the first multiple of step within the view and never go below frame 0.
  const double first = std::max(std::ceil(view.Minimum() / step), 0.0);
  for (double n = first; n * step <= view.Maximum(); ++n) {
    const double frame = n * step;
    const int x = static_cast<int>(std::lround(PixelOfAxisValue(frame)));
    // Only ticks that fall on a multiple of 40 get a red line, so with a step of 30 the lines
    // appear at 120, 240 and so on.
    if (std::fmod(frame, kGridEvery) == 0) {
      Painter.setPen(QPen(Qt::red, 2));
      Painter.drawLine(x, Plot.top(), x, Plot.bottom());
    }
    Painter.setPen(Qt::black);
    Painter.drawLine(x, Plot.bottom(), x, Plot.bottom() + 4);
    const QString text = QString::number(static_cast<qint64>(frame));
    // A 100-pixel box centred on the tick keeps the number centred beneath it.
    Painter.drawText(QRect(x - 50, Plot.bottom() + 4, 100, metrics.height()), Qt::AlignHCenter | Qt::AlignTop, text);
  }
}

void TFrameChart::DrawBars(QPainter& Painter, const QRect& Plot) const {
  const TGraphView& view = FDiagram.View();
  const int32_t count = FDiagram.BarCount();
  const int32_t first = std::max<int32_t>(static_cast<int32_t>(std::ceil(view.Minimum())), 0);
  // Only bars that exist and lie wholly within the view are drawn; an empty diagram gives last
  // below first, and nothing is drawn.
  const int32_t last = std::min<int32_t>(static_cast<int32_t>(std::floor(view.Maximum())), count - 1);
  Painter.setClipRect(Plot);
  int32_t marked = -1;
  for (int32_t i = first; i <= last; ++i) {
    const int left = static_cast<int>(std::lround(PixelOfAxisValue(i - 0.5)));
    const int right = static_cast<int>(std::lround(PixelOfAxisValue(i + 0.5)));
    // The top is pushed up so that every bar is at least kMinBarPixels tall, even at zero height.
    const int top = std::min(PixelOfHeight(FDiagram.BarHeight(i), Plot), Plot.bottom() + 1 - kMinBarPixels);
    // right - 1 keeps a bar from overlapping the first pixel of its neighbour.
    const QRect bar(QPoint(left, top), QPoint(right - 1, Plot.bottom()));
    Painter.fillRect(bar, ToQColor(FDiagram.BarColour(i)));
    // Narrow bars get no outline; at that width it would hide their colour.
    if (bar.width() > 4) {
      Painter.setPen(Qt::black);
      Painter.drawRect(bar.adjusted(0, 0, -1, 0));
    }
    // If several visible bars are selected, the mark goes to the last of them.
    if (FDiagram.IsSelected(i)) marked = i;
  }
  // Clipping is switched off before the mark, so it may rise above the plot into the top margin.
  Painter.setClipping(false);
  if (marked < 0) return;
  const QString text = QString::fromStdString(FDiagram.MarkText(marked));
  const QFontMetrics metrics(font());
  const int top = std::min(PixelOfHeight(FDiagram.BarHeight(marked), Plot), Plot.bottom() + 1 - kMinBarPixels);
  QRect box(0, 0, metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
  box.moveCenter(QPoint(BarCentre(marked), top - box.height() / 2 - 3));
  // The box is centred 3 pixels above the bar's top, but kept inside the widget when the bar is
  // full height.
  box.moveTop(std::max(box.top(), 0));
  Painter.setPen(Qt::black);
  Painter.fillRect(box, QColor(255, 255, 225));
  Painter.drawRect(box.adjusted(0, 0, -1, -1));
  Painter.drawText(box, Qt::AlignCenter, text);
}

void TFrameChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  const QRect plot = PlotRect();
  painter.fillRect(plot, Qt::white);
  DrawLeftAxis(painter, plot);
  DrawBottomAxis(painter, plot);
  DrawBars(painter, plot);
  painter.setPen(Qt::black);
  // The frame is drawn one pixel outside the plot's left and top edges, so it does not cover the
  // bars.
  painter.drawRect(plot.adjusted(-1, -1, 0, 0));
}

void TFrameChart::mouseReleaseEvent(QMouseEvent* Event) {
  // A release anywhere inside the widget counts, margins included, so the emitted value may lie
  // outside the view.
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
    emit Clicked(AxisValueAt(Event->position().toPoint().x()));
  QWidget::mouseReleaseEvent(Event);
}

}  // namespace velarin::gui
