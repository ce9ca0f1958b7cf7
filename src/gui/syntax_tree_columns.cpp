#include "syntax_tree_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <vector>

#include "syntax_tree_model.h"
#include "wrapped_name_delegate.h"

namespace velarin::gui {
namespace {

// Names keep at least this many characters when the pane is narrow.
constexpr int kNameFloorCharacters = 16;

}  // namespace

TSyntaxTreeColumns::TSyntaxTreeColumns(QTreeView* View, TSyntaxTreeModel* Model)
    : QObject(View), FView(View), FModel(Model) {
  QHeaderView* header = FView->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Fixed);
  FView->setItemDelegate(new TWrappedNameDelegate(FView, FModel));
  // The pane's width changes with the view's size and with its vertical
  // scroll bar coming and going.
  FView->installEventFilter(this);
  connect(FView->verticalScrollBar(), &QScrollBar::rangeChanged, this, &TSyntaxTreeColumns::FitLater);
  connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
    FSpansPending = true;
    FitLater();
  });
}

void TSyntaxTreeColumns::FitLater() {
  if (FFitPending) return;
  FFitPending = true;
  QMetaObject::invokeMethod(this, &TSyntaxTreeColumns::Fit, Qt::QueuedConnection);
}

void TSyntaxTreeColumns::SpanTextNodes() {
  const TSyntaxTree& tree = FModel->Tree();
  for (TNodeId node = 0; node < tree.Count(); ++node)
    if (!tree.HasValue(node)) {
      const QModelIndex index = FModel->IndexOf(node);
      FView->setFirstColumnSpanned(index.row(), index.parent(), true);
    }
}

void TSyntaxTreeColumns::Fit() {
  FFitPending = false;
  if (FSpansPending) {
    FSpansPending = false;
    SpanTextNodes();
  }
  const TSyntaxTree& tree = FModel->Tree();
  int name = 0;
  int value = 0;
  int bits = 0;
  int spanned = 0;
  // Every node counts, collapsed or not, so that the columns stay put while
  // the user opens and closes branches. A parent comes before its children.
  std::vector<int> depths(static_cast<size_t>(tree.Count()), 0);
  const int indent = FView->indentation();
  const int decoration = FView->rootIsDecorated() ? indent : 0;
  for (TNodeId node = 0; node < tree.Count(); ++node) {
    const TNodeId parent = tree.Parent(node);
    const int depth = parent == kNoNode ? 0 : depths[static_cast<size_t>(parent)] + 1;
    depths[static_cast<size_t>(node)] = depth;
    const QModelIndex index = FModel->IndexOf(node);
    const int left = decoration + depth * indent;
    if (tree.HasValue(node)) {
      name = std::max(name, left + FView->sizeHintForIndex(index).width());
      value = std::max(value, FView->sizeHintForIndex(index.siblingAtColumn(1)).width());
      bits = std::max(bits, FView->sizeHintForIndex(index.siblingAtColumn(2)).width());
    } else {
      spanned = std::max(spanned, left + FView->sizeHintForIndex(index).width());
    }
  }
  const int pane = FView->viewport()->width();
  const int floor = std::min(name, decoration + FView->fontMetrics().averageCharWidth() * kNameFloorCharacters);
  name = std::max(std::min(name, pane - value - bits), floor);
  bits = std::max(bits, spanned - name - value);
  QHeaderView* header = FView->header();
  // Names narrower than their column wrap: their rows' heights follow it.
  const bool relayout = header->sectionSize(0) != name;
  header->resizeSection(0, name);
  header->resizeSection(1, value);
  header->resizeSection(2, bits);
  if (relayout) FView->doItemsLayout();
}

bool TSyntaxTreeColumns::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FView && Event->type() == QEvent::Resize) FitLater();
  return QObject::eventFilter(Watched, Event);
}

}  // namespace velarin::gui
