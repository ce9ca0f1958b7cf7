// The chart of the bitrate, CPB buffer and QP graphs: paints the scene a
// TPictureGraph builds for its plot (the visible pictures, one pixel column
// at most per picture, limit lines with their labels, underflow and overflow
// marks, the selected picture) and the note under the title, and reports a
// click as the picture under the mouse.
#pragma once

#include <QWidget>
#include <cstdint>

#include "graphs/picture_graph.h"

namespace velarin::gui {

class TPictureChart : public QWidget {
  Q_OBJECT

 public:
  TPictureChart(const TPictureGraph& Graph, QWidget* Parent);

  // The area the pictures are drawn in.
  QRect PlotRect() const;
  // Widget pixel column of the middle of picture Index, and the widget row of
  // a value on the value axis.
  int PictureCentre(int64_t Index) const;
  int RowOfValue(double Value) const;

 signals:
  void Clicked(int64_t Index);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  const TPictureGraph& FGraph;
};

}  // namespace velarin::gui
