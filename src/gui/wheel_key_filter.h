// The wheel turned over the main window moves its focused control like the
// keys do: away from the user Up (Page Up with Ctrl), towards the user Down
// (Page Down with Ctrl). Installed on the application. A control with the
// property kOwnWheel set keeps the wheel over it.
#pragma once

#include <QObject>

class QWidget;

namespace velarin::gui {

inline constexpr char kOwnWheel[] = "OwnWheel";

class TWheelKeyFilter : public QObject {
  Q_OBJECT
 public:
  explicit TWheelKeyFilter(QWidget* Window);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QWidget* FWindow;
};

}  // namespace velarin::gui
