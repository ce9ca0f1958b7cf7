#include "picture_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "frame_chart.h"

namespace velarin::gui {
namespace {

constexpr int kMarkSize = 5;
constexpr TGraphColour kSelectionColour = 0x404040;

// Bars one pixel wide (a dense graph has one per column and slice type) go
// out as one batch of lines per colour, in the order given; wider ones as
// rectangles.
void DrawBars(QPainter& Painter, const QPoint& Origin, const std::vector<TPlotBar>& Bars) {
  std::vector<QLine> lines;
  size_t i = 0;
  while (i < Bars.size()) {
    const TGraphColour colour = Bars[i].Colour;
    lines.clear();
    for (; i < Bars.size() && Bars[i].Colour == colour; ++i) {
      const TPlotBar& bar = Bars[i];
      if (bar.Left == bar.Right) {
        lines.emplace_back(Origin.x() + bar.Left, Origin.y() + bar.Top, Origin.x() + bar.Left, Origin.y() + bar.Bottom);
        continue;
      }
      Painter.fillRect(QRect(QPoint(Origin.x() + bar.Left, Origin.y() + bar.Top),
                             QPoint(Origin.x() + bar.Right, Origin.y() + bar.Bottom)),
                       ToQColor(colour));
    }
    if (lines.empty()) continue;
    Painter.setPen(QPen(ToQColor(colour), 1));
    Painter.drawLines(lines.data(), static_cast<int>(lines.size()));
  }
}

}  // namespace

TPictureChart::TPictureChart(const TPictureGraph& Graph, QWidget* Parent) : QWidget(Parent), FGraph(Graph) {
  setObjectName("PictureChart");
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TPictureChart::PlotRect() const {
  const QFontMetrics metrics(font());
  const int left = std::max(metrics.horizontalAdvance(QString::fromStdString(GroupedNumber(FGraph.AxisMaximum()))),
                            metrics.horizontalAdvance("0000")) +
                   10;
  const int top = metrics.height() + 8;  // the note
  const int bottom = metrics.height() + 8;
  return QRect(left, top, std::max(width() - left - 10, 1), std::max(height() - top - bottom, 1));
}

int TPictureChart::PictureCentre(int64_t Index) const {
  const QRect plot = PlotRect();
  const int left = FGraph.PixelOfIndex(Index, plot.width());
  const int right = std::max(FGraph.PixelOfIndex(Index + 1, plot.width()) - 1, left);
  return plot.left() + (left + right) / 2;
}

int TPictureChart::RowOfValue(double Value) const {
  const QRect plot = PlotRect();
  const double low = FGraph.AxisMinimum(), high = FGraph.AxisMaximum();
  const double f = std::clamp((Value - low) / (high - low), 0.0, 1.0);
  return plot.top() + plot.height() - 1 - static_cast<int>(std::lround(f * (plot.height() - 1)));
}

void TPictureChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  const QRect plot = PlotRect();
  painter.fillRect(plot, Qt::white);
  const QFontMetrics metrics(font());
  const TPlotScene scene =
      FGraph.Scene(plot.width(), plot.height(), metrics.horizontalAdvance(QStringLiteral("0000000")));
  const QPoint origin = plot.topLeft();

  painter.setPen(Qt::black);
  painter.drawText(QRect(plot.left(), 2, plot.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(FGraph.Data().Note));
  for (const TPlotTick& tick : scene.ValueTicks) {
    const int y = origin.y() + tick.Pixel;
    painter.setPen(QColor(220, 220, 220));
    painter.drawLine(plot.left() + 1, y, plot.right(), y);
    painter.setPen(Qt::black);
    painter.drawLine(plot.left() - 4, y, plot.left(), y);
    painter.drawText(QRect(0, y - metrics.height() / 2, plot.left() - 6, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(tick.Text));
  }
  for (const TPlotTick& tick : scene.PictureTicks) {
    const int x = origin.x() + tick.Pixel;
    painter.setPen(Qt::black);
    painter.drawLine(x, plot.bottom(), x, plot.bottom() + 4);
    painter.drawText(QRect(x - 50, plot.bottom() + 4, 100, metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     QString::fromStdString(tick.Text));
  }

  painter.setClipRect(plot);
  if (scene.SelectedLeft >= 0)
    painter.fillRect(QRect(QPoint(origin.x() + scene.SelectedLeft, plot.top()),
                           QPoint(origin.x() + scene.SelectedRight, plot.bottom())),
                     QColor(230, 230, 230));
  for (const std::vector<TPlotBar>* bars : {&scene.Bars, &scene.Averages}) DrawBars(painter, origin, *bars);
  for (const TPlotLine& line : scene.Lines) {
    if (line.Points.empty()) continue;
    painter.setPen(QPen(ToQColor(line.Colour), 1));
    std::vector<QPoint> points;
    points.reserve(line.Points.size());
    for (const TPlotPoint& p : line.Points) points.emplace_back(origin.x() + p.X, origin.y() + p.Y);
    if (points.size() == 1)
      painter.drawPoint(points.front());
    else
      painter.drawPolyline(points.data(), static_cast<int>(points.size()));
  }
  // Limit lines over the data, on the value's row and the one below, their
  // labels at the right end.
  for (const TPlotLimit& limit : scene.Limits) {
    const int y = origin.y() + limit.Y;
    painter.fillRect(QRect(plot.left(), y, plot.width(), 2), ToQColor(limit.Colour));
    painter.setPen(ToQColor(limit.Colour));
    const QString text = QString::fromStdString(limit.Label);
    const int textTop = y - metrics.height() - 2 >= plot.top() ? y - metrics.height() - 2 : y + 3;
    painter.drawText(QRect(plot.left(), textTop, plot.width() - 4, metrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                     text);
  }
  for (const TPlotMark& mark : scene.Marks) {
    const int x = origin.x() + mark.X;
    const bool under = mark.Event == THrdEvent::Underflow;
    const int y = under ? plot.bottom() : plot.top();
    const int tip = under ? y - 2 * kMarkSize : y + 2 * kMarkSize;
    QPainterPath path;
    path.moveTo(x - kMarkSize, y);
    path.lineTo(x + kMarkSize, y);
    path.lineTo(x, tip);
    path.closeSubpath();
    painter.fillPath(path, ToQColor(under ? kGraphRed : kGraphMagenta));
  }
  if (scene.SelectedLeft >= 0) {
    painter.setPen(QPen(ToQColor(kSelectionColour), 1, Qt::DashLine));
    const int x = origin.x() + (scene.SelectedLeft + scene.SelectedRight) / 2;
    painter.drawLine(x, plot.top(), x, plot.bottom());
  }
  painter.setClipping(false);
  painter.setPen(Qt::black);
  painter.drawRect(plot.adjusted(-1, -1, 0, 0));
}

void TPictureChart::mouseReleaseEvent(QMouseEvent* Event) {
  const QPoint at = Event->position().toPoint();
  if (Event->button() == Qt::LeftButton && rect().contains(at)) {
    const QRect plot = PlotRect();
    if (const std::optional<int64_t> index = FGraph.IndexAtPixel(at.x() - plot.left(), plot.width()))
      emit Clicked(*index);
  }
  QWidget::mouseReleaseEvent(Event);
}

}  // namespace velarin::gui
