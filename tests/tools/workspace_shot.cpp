// Shows the main window as a first start lays it out on the screen it runs on,
// with a stream's SPS selected and its tree opened, the frame graph and the
// picture table docked below, and saves the window as it appears: OUT.png.
// scripts/workspace-screenshot.sh runs it on virtual screens of several sizes
// and scales.
// Usage: velarin-workspace-shot STREAM OUT.png
#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <cstdio>

#include "shot_window.h"
#include "velarin_form.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: velarin-workspace-shot STREAM OUT.png\n");
    return 2;
  }
  velarin::test::TShotWindow window;
  if (!window.Open(argv[1])) return 1;
  velarin::gui::TVelarinForm& form = window.Form();
  form.Action(QStringLiteral("StreamFrameGraph1"))->trigger();
  form.Action(QStringLiteral("PictureTimeline1"))->trigger();
  window.SelectFirst(7);
  form.TreeView()->expandAll();
  QTest::qWait(500);  // let the window manager, the docks and the first paint settle
  const QPixmap shot = form.screen()->grabWindow(form.winId());
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[2]))) return 1;
  std::printf("%s\n", argv[2]);
  form.close();
  return 0;
}
