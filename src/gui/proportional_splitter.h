// A two-pane splitter that keeps each pane's share of its length when it is
// resized, so that a smaller window shrinks both panes alike; dragging the
// handle sets new shares.
#pragma once

#include <QSplitter>

namespace velarin::gui {

class TProportionalSplitter : public QSplitter {
  Q_OBJECT
 public:
  explicit TProportionalSplitter(Qt::Orientation Orientation, QWidget* Parent = nullptr);
  // The first pane's share (0..1) of the length both panes have.
  void SetFirstShare(double Share);
  double FirstShare() const { return FFirstShare; }

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void ApplyShare();
  double FFirstShare = 0.5;
};

}  // namespace velarin::gui
