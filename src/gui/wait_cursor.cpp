#include "wait_cursor.h"

#include <QApplication>
#include <QCursor>

namespace velarin::gui {

TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace velarin::gui
