// Keeps the syntax tree's values in view: the value and width columns are as
// wide as their texts; the name column is as wide as its names where the pane
// allows and gives way, down to a floor, where it does not, so that the value
// column stays inside the pane; names longer than it wrap onto more lines. Nodes with a text only span the row; one
// longer than the columns widens the last, and the tree scrolls sideways to it.
#pragma once

#include <QObject>

class QTreeView;

namespace velarin::gui {

class TSyntaxTreeModel;

class TSyntaxTreeColumns : public QObject {
  Q_OBJECT
 public:
  TSyntaxTreeColumns(QTreeView* View, TSyntaxTreeModel* Model);
  // Sizes the columns for the tree's nodes and the pane's width.
  void Fit();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void FitLater();
  void SpanTextNodes();

  QTreeView* FView;
  TSyntaxTreeModel* FModel;
  bool FFitPending = false;
  bool FSpansPending = true;
};

}  // namespace velarin::gui
