// Fetches more children of an opened node that shows its first ones only
// (the macroblocks of a large slice) when the view reaches the last of them:
// scrolled, paged or stepped down to it, or resized to show it.
#pragma once

#include <QObject>

class QTreeView;

namespace velarin::gui {

class TSyntaxTreeModel;

class TSyntaxTreeFetch : public QObject {
  Q_OBJECT
 public:
  TSyntaxTreeFetch(QTreeView* View, TSyntaxTreeModel* Model);

  // Fetches for the node whose children reach the bottom of the view, if it
  // has more to give.
  void FetchInView();

 private:
  QTreeView* FView;
  TSyntaxTreeModel* FModel;
};

}  // namespace velarin::gui
