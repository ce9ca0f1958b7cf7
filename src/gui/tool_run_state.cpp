#include "tool_run_state.h"

#include <QAction>

namespace velarin::gui {

void TToolRunState::Guard(QAction* Action) { FGuarded.append({Action, true, QString()}); }

void TToolRunState::Begin() {
  FRunning = true;
  for (TGuarded& guarded : FGuarded) {
    if (guarded.Action.isNull()) continue;
    guarded.WasEnabled = guarded.Action->isEnabled();
    guarded.ToolTip = guarded.Action->toolTip();
    guarded.Action->setEnabled(false);
    guarded.Action->setToolTip(QStringLiteral("Not available while a tool runs."));
  }
}

void TToolRunState::End() {
  for (const TGuarded& guarded : FGuarded) {
    if (guarded.Action.isNull()) continue;
    guarded.Action->setEnabled(guarded.WasEnabled);
    guarded.Action->setToolTip(guarded.ToolTip);
  }
  FRunning = false;
}

}  // namespace velarin::gui
