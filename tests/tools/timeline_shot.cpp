// Shows the "Picture Timeline" window of a stream, sorted by display order with
// one picture selected, and saves it as it appears on the screen:
// picture-timeline.png in OUT_DIR (scripts/timeline-screenshot.sh runs it on a
// virtual display).
// Usage: velarin-timeline-shot STREAM OUT_DIR
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "index/h264_mapper_thread.h"
#include "picture_timeline_form.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: velarin-timeline-shot STREAM OUT_DIR\n");
    return 2;
  }
  velarin::TH264MapperThread mapper;
  if (!mapper.SetH264MapperFile(argv[1], 0, 0)) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  while (!mapper.Finished() && mapper.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  velarin::gui::TPictureTimelineFrm form;
  form.resize(1240, 460);
  form.move(20, 20);
  form.SetStream(std::make_shared<velarin::TStreamTimeline>(argv[1], mapper), nullptr);
  form.show();
  form.Table()->sortByColumn(1, Qt::AscendingOrder);
  form.Table()->selectRow(3);
  QTest::qWait(300);  // let the window manager and the first paint settle
  const QString path = QDir(argv[2]).filePath("picture-timeline.png");
  const QPixmap shot = form.screen()->grabWindow(form.winId());
  if (shot.isNull() || !shot.save(path)) return 1;
  std::printf("%s\n", qPrintable(path));
  return 0;
}
