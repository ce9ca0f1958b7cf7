// Draws a syntax element's name whole in a name column narrower than the
// name: the name breaks after its underscores (anywhere inside a part longer
// than the line) and its row grows by the lines it takes. Structure texts,
// which span the row, and the other columns are drawn as usual.
#pragma once

#include <QStyledItemDelegate>

class QTreeView;

namespace velarin::gui {

class TSyntaxTreeModel;

class TWrappedNameDelegate : public QStyledItemDelegate {
 public:
  TWrappedNameDelegate(QTreeView* View, TSyntaxTreeModel* Model);
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

 private:
  // The width the name's text has in its cell, after the branch indentation
  // and the item's margins.
  int TextWidth(const QStyleOptionViewItem& Option, const QModelIndex& Index) const;
  bool IsWrappedName(const QModelIndex& Index) const;

  QTreeView* FView;
  TSyntaxTreeModel* FModel;
};

}  // namespace velarin::gui
