// The state of a stream tool run in the main window: while one runs, the
// commands that would start another tool or close the document are disabled
// (their tooltips say why), and closing the window cancels the run and waits
// for it to end.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QAction;

namespace velarin::gui {

class TToolRunState {
 public:
  // The actions disabled while a tool runs.
  void Guard(QAction* Action);
  bool Running() const { return FRunning; }
  // The window was asked to close during the run: the run is being canceled.
  bool CloseRequested() const { return FCloseRequested; }
  void RequestClose() { FCloseRequested = true; }

  void Begin();
  void End();

 private:
  struct TGuarded {
    QPointer<QAction> Action;
    bool WasEnabled = true;
    QString ToolTip;
  };
  QList<TGuarded> FGuarded;
  bool FRunning = false;
  bool FCloseRequested = false;
};

}  // namespace velarin::gui
