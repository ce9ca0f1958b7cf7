// The bar chart of the graph window: draws the visible bars of a
// TFrameDiagram (at most 120, whatever the length of the stream), the axes,
// the selected bar's mark, and reports clicks as bottom-axis values.
#pragma once

#include <QColor>
#include <QWidget>

#include "graphs/frame_diagram.h"

namespace velarin::gui {

QColor ToQColor(TGraphColour Colour);

class TFrameChart : public QWidget {
  Q_OBJECT

 public:
  TFrameChart(const TFrameDiagram& Diagram, QWidget* Parent);

  // The area the bars are drawn in.
  QRect PlotRect() const;
  // Bottom-axis value at horizontal pixel X, and the pixel centre of bar Index.
  double AxisValueAt(int X) const;
  int BarCentre(int32_t Index) const;

 signals:
  void Clicked(double AxisValue);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  double PixelOfAxisValue(double Value) const;
  int PixelOfHeight(double Value, const QRect& Plot) const;
  void DrawLeftAxis(class QPainter& Painter, const QRect& Plot) const;
  void DrawBottomAxis(QPainter& Painter, const QRect& Plot) const;
  void DrawBars(QPainter& Painter, const QRect& Plot) const;

  const TFrameDiagram& FDiagram;
};

}  // namespace velarin::gui
