#include "syntax_tree_fetch.h"

#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include "syntax_tree_model.h"

namespace velarin::gui {

TSyntaxTreeFetch::TSyntaxTreeFetch(QTreeView* View, TSyntaxTreeModel* Model)
    : QObject(View), FView(View), FModel(Model) {
  // Queued: the view lays its rows out before it is asked what it shows.
  const auto later = [this] { QTimer::singleShot(0, this, &TSyntaxTreeFetch::FetchInView); };
  connect(FView->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
  connect(FView->verticalScrollBar(), &QScrollBar::rangeChanged, this, later);
  connect(FView, &QTreeView::expanded, this, later);
}

void TSyntaxTreeFetch::FetchInView() {
  if (FView->model() != FModel) return;
  // The last row in view, and the one above it: past the last child fetched
  // the next row is the node's next sibling.
  QModelIndex bottom = FView->indexAt(QPoint(0, FView->viewport()->height() - 1));
  if (!bottom.isValid()) {
    // Fewer rows than the view holds: the tree's last one.
    const int rows = FModel->rowCount({});
    if (rows == 0) return;
    bottom = FModel->index(rows - 1, 0, {});
    while (FView->isExpanded(bottom) && FModel->rowCount(bottom) > 0)
      bottom = FModel->index(FModel->rowCount(bottom) - 1, 0, bottom);
  }
  // A node fetches when the row is its last child, or lies in the subtree
  // of its last child.
  for (const QModelIndex& probe : {bottom, FView->indexAbove(bottom)}) {
    QModelIndex row = probe.siblingAtColumn(0);
    while (row.isValid()) {
      const QModelIndex parent = row.parent();
      if (row.row() != FModel->rowCount(parent) - 1) break;
      if (FView->isExpanded(parent) && FModel->HasMore(parent)) {
        FModel->FetchNext(parent);
        return;
      }
      row = parent;
    }
  }
}

}  // namespace velarin::gui
