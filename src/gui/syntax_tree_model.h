// The syntax tree as an item model in three columns: the element's name, its
// value with its meaning, and its width in bits (a node with a text only has
// it in the first column). Bold structure nodes, and the light grey of every
// even sibling across the row. The whole node text, as copied, is the tooltip
// (with, for a CABAC element, what its bits are under it) and the NodeTextRole.
#pragma once

#include <QAbstractItemModel>
#include <QFont>
#include <functional>

#include "syntax/syntax_tree.h"

namespace velarin::gui {

class TSyntaxTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum TColumn { kNameColumn, kValueColumn, kBitsColumn, kColumnCount };
  static constexpr int NodeTextRole = Qt::UserRole;

  explicit TSyntaxTreeModel(const TSyntaxTree& Tree, QObject* Parent = nullptr);
  // Around every change of the tree.
  void BeginChange() { beginResetModel(); }
  void EndChange() { endResetModel(); }
  QModelIndex IndexOf(TNodeId Node) const;
  static TNodeId NodeOf(const QModelIndex& Index) { return static_cast<TNodeId>(Index.internalId()); }
  const TSyntaxTree& Tree() const { return FTree; }
  // The view's font; structure nodes get its bold form.
  void SetFont(const QFont& Font);
  // Makes the children of a deferred node when a view opens it: Fill calls
  // Before with the number it adds after the present ones before it adds
  // them, and clears the mark unless the node has more to give.
  using TFill = std::function<void(TNodeId Node, const std::function<void(int32_t Count)>& Before)>;
  void SetFill(TFill Fill) { FFill = std::move(Fill); }
  // A node that shows its first children and can give more.
  bool HasMore(const QModelIndex& Parent) const;
  // Adds its next children. A view fetches a node's children on its own
  // only while it has none: it lays out an open node again after every
  // insertion, and would fetch the rest of a large slice part by part.
  void FetchNext(const QModelIndex& Parent);
  // The value of an element with a place in a flag, u(n), ue(v) or se(v) is
  // edited in place; Edit gets the node and the text typed and answers
  // whether the edit was kept.
  using TEdit = std::function<bool(TNodeId Node, const QString& Value)>;
  void SetEdit(TEdit Edit) { FEdit = std::move(Edit); }
  bool IsEditable(TNodeId Node) const;

  QModelIndex index(int Row, int Column, const QModelIndex& Parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& Child) const override;
  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& Parent = QModelIndex()) const override;
  bool canFetchMore(const QModelIndex& Parent) const override;
  void fetchMore(const QModelIndex& Parent) override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

 private:
  const std::vector<TNodeId>& ChildrenOf(const QModelIndex& Parent) const;
  const TSyntaxTree& FTree;
  QFont FBoldFont;
  TFill FFill;
  bool FNextWanted = false;
  TEdit FEdit;
};

}  // namespace velarin::gui
