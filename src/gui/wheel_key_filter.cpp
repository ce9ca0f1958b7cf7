#include "wheel_key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include "document/page_navigation.h"

namespace velarin::gui {
namespace {

int QtKey(TListKey Key) {
  switch (Key) {
    case TListKey::Up:
      return Qt::Key_Up;
    case TListKey::Down:
      return Qt::Key_Down;
    case TListKey::PageUp:
      return Qt::Key_PageUp;
    case TListKey::PageDown:
      return Qt::Key_PageDown;
    case TListKey::Home:
      return Qt::Key_Home;
    case TListKey::End:
      return Qt::Key_End;
  }
  return Qt::Key_Down;
}

}  // namespace

TWheelKeyFilter::TWheelKeyFilter(QWidget* Window) : QObject(Window), FWindow(Window) {}

bool TWheelKeyFilter::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::Wheel) return QObject::eventFilter(Watched, Event);
  const auto* wheel = static_cast<QWheelEvent*>(Event);
  // A control that zooms or pans by the wheel keeps it.
  if (const auto* target = qobject_cast<QWidget*>(Watched); target != nullptr && target->property(kOwnWheel).toBool())
    return QObject::eventFilter(Watched, Event);
  QWidget* focus = QApplication::focusWidget();
  // Dialogs keep their own wheel; a sideways wheel is no key.
  if (focus == nullptr || focus->window() != FWindow || wheel->angleDelta().y() == 0)
    return QObject::eventFilter(Watched, Event);
  const bool ctrl = wheel->modifiers().testFlag(Qt::ControlModifier);
  QKeyEvent key(QEvent::KeyPress, QtKey(WheelKey(wheel->angleDelta().y(), ctrl)), Qt::NoModifier);
  QApplication::sendEvent(focus, &key);
  return true;
}

}  // namespace velarin::gui
