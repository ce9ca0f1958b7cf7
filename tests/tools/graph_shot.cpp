// Shows the frame graph and then the GOP graph of a stream and saves each
// window as it appears on the screen: graph-frames.png and graph-gops.png in
// OUT_DIR (scripts/graph-screenshot.sh runs it on a virtual display).
// Usage: velarin-graph-shot STREAM OUT_DIR
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <thread>

#include "frame_diagram_form.h"
#include "index/h264_mapper_thread.h"
#include "stream_graph_commands.h"

namespace {

bool Save(velarin::gui::TFrameDiagramFrm& Form, const QString& Path) {
  QTest::qWait(300);  // let the window manager and the first paint settle
  const QPixmap shot = Form.screen()->grabWindow(Form.winId());
  return !shot.isNull() && shot.save(Path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: velarin-graph-shot STREAM OUT_DIR\n");
    return 2;
  }
  velarin::TH264MapperThread mapper;
  if (!mapper.SetH264MapperFile(argv[1], 0, 0)) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  while (!mapper.Finished() && mapper.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const QDir out(argv[2]);

  velarin::gui::TFrameDiagramFrm form;
  form.resize(900, 420);
  form.move(20, 20);
  int32_t list_type = 0;
  velarin::gui::OpenStreamGraph(form, 0, &mapper, nullptr, std::nullopt, list_type);
  QMetaObject::invokeMethod(form.findChild<QWidget*>("btnZoomOut"), "click");
  form.SelectFrameFromIndex(25, 0);  // the second GOP's I frame
  form.SelectFrameFromIndex(0, 0);
  form.SelectFrameIndex(form.List()->Bar(27).Offset);  // a frame inside, as a NAL row would
  if (!Save(form, out.filePath("graph-frames.png"))) return 1;

  velarin::gui::OpenStreamGraph(form, 1, &mapper, nullptr, std::nullopt, list_type);
  form.SelectFrameFromIndex(1, 0);
  if (!Save(form, out.filePath("graph-gops.png"))) return 1;
  std::printf("%s\n%s\n", qPrintable(out.filePath("graph-frames.png")), qPrintable(out.filePath("graph-gops.png")));
  return 0;
}
