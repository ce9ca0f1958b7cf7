/*
 * Holds the first pane's share and applies it again on every resize, so both panes scale together.
 * The splitterMoved handler records the share that a drag leaves. SetFirstShare clamps the
 * requested share to 0..1 and applies it at once.
 */
#include "proportional_splitter.h"

#include <algorithm>
#include <cmath>

namespace velarin::gui {

TProportionalSplitter::TProportionalSplitter(Qt::Orientation Orientation, QWidget* Parent)
    : QSplitter(Orientation, Parent) {
  setChildrenCollapsible(false);
  connect(this, &QSplitter::splitterMoved, this, [this] {
    const QList<int> panes = sizes();
    // When both panes have zero length the old share is kept, which avoids a division by zero.
    // Sizes 300 and 100 give a share of 0.75.
    if (panes.size() == 2 && panes[0] + panes[1] > 0)
      FFirstShare = static_cast<double>(panes[0]) / (panes[0] + panes[1]);
  });
}

void TProportionalSplitter::SetFirstShare(double Share) {
  FFirstShare = std::clamp(Share, 0.0, 1.0);
  ApplyShare();
}

void TProportionalSplitter::ApplyShare() {
  const QList<int> panes = sizes();
  if (panes.size() != 2) return;
  const int length = std::max(panes[0] + panes[1], 0);
  // With a length of 401 and a share of 0.5, lround(200.5) gives 201 and the second pane gets 200.
  // The two panes always add up to the whole length.
  const int first = static_cast<int>(std::lround(length * FFirstShare));
  setSizes({first, length - first});
}

void TProportionalSplitter::resizeEvent(QResizeEvent* Event) {
  QSplitter::resizeEvent(Event);
  ApplyShare();
}

}  // namespace velarin::gui
