// The syntax tree as an item model: node texts, bold structure nodes, and the
// light grey of every even sibling.
#pragma once

#include <QAbstractItemModel>
#include <QFont>

#include "syntax/syntax_tree.h"

namespace velarin::gui {

class TSyntaxTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TSyntaxTreeModel(const TSyntaxTree& Tree, QObject* Parent = nullptr);
  // Around every change of the tree.
  void BeginChange() { beginResetModel(); }
  void EndChange() { endResetModel(); }
  QModelIndex IndexOf(TNodeId Node) const;
  // The view's font; structure nodes get its bold form.
  void SetFont(const QFont& Font);

  QModelIndex index(int Row, int Column, const QModelIndex& Parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& Child) const override;
  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;

 private:
  const std::vector<TNodeId>& ChildrenOf(const QModelIndex& Parent) const;
  const TSyntaxTree& FTree;
  QFont FBoldFont;
};

}  // namespace velarin::gui
