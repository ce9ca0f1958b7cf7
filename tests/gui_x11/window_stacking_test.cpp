// Window stacking as a window manager does it on a real X11 display: the
// graph dock, floated out of the main window, stays above the main window,
// never above its dialogs or the windows of other programs. Run by
// tests/gui_x11/run-under-xvfb.sh.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include "frame_diagram_form.h"
#include "qt_test_main.h"
#include "scripted_prompt.h"
#include "velarin_form.h"

namespace velarin::gui {
namespace {

// The managed windows from bottom to top, as the window manager stacks them.
QList<WId> Stacking() {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
  xprop.waitForFinished(5000);
  const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
  QList<WId> windows;
  const int hash = text.indexOf('#');
  if (hash < 0) return windows;
  for (const QString& id : text.mid(hash + 1).split(',', Qt::SkipEmptyParts))
    windows.append(static_cast<WId>(id.trimmed().toULongLong(nullptr, 16)));
  return windows;
}

// One property of a window as xprop prints it.
QString Property(const QWidget& Window, const char* Name) {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-id"), QString::number(Window.winId()), QString::fromLatin1(Name)});
  xprop.waitForFinished(5000);
  return QString::fromLatin1(xprop.readAllStandardOutput()).trimmed();
}

bool Above(const QWidget& Upper, const QWidget& Lower) {
  const QList<WId> order = Stacking();
  const qsizetype upper = order.indexOf(Upper.winId());
  const qsizetype lower = order.indexOf(Lower.winId());
  return upper >= 0 && lower >= 0 && upper > lower;
}

TEST(WindowStacking, GraphWindowStaysBelowDialogsAndOtherWindows) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  test::TScriptedPrompt prompt;
  TVelarinForm form(prompt);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.Action(QStringLiteral("StreamFrameGraph1"))->trigger();
  ASSERT_TRUE(form.FrameDiagramForm()->isVisible());
  form.GraphDock()->setFloating(true);
  QDockWidget& graph = *form.GraphDock();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
  ASSERT_TRUE(form.FrameDiagramForm()->isVisible());
  // What the window manager is told: a window of the main window, in no
  // layer above the others.
  QTRY_VERIFY_WITH_TIMEOUT(Property(graph, "WM_TRANSIENT_FOR").contains(QString::number(form.winId(), 16)), 5000);
  EXPECT_FALSE(Property(graph, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_ABOVE")))
      << Property(graph, "_NET_WM_STATE").toStdString();
  // Above the main window, even when the main window is raised.
  form.raise();
  form.activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(Above(graph, form), 5000);

  // A modal dialog of the main window (a Save dialog, a question) stands above the graph.
  QMessageBox box(QMessageBox::Question, QStringLiteral("Velarin"), QStringLiteral("Replace it?"),
                  QMessageBox::Ok | QMessageBox::Cancel, &form);
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  QTRY_VERIFY_WITH_TIMEOUT(Above(box, graph), 5000);
  box.close();

  // Another window brought to the front covers the graph: one that belongs to
  // no main window stands for another program's.
  QWidget stranger;
  stranger.setWindowTitle(QStringLiteral("another program"));
  stranger.resize(300, 200);
  stranger.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&stranger));
  stranger.raise();
  stranger.activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(Above(stranger, graph), 5000);
}

}  // namespace
}  // namespace velarin::gui

int main(int argc, char** argv) { return velarin::test::RunQtTests(argc, argv); }
