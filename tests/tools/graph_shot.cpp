// Shows the frame graph and then the GOP graph of a stream and saves each
// window as it appears on the screen: graph-frames.png and graph-gops.png in
// OUT_DIR (scripts/graph-screenshot.sh runs it on a virtual display); with
// HRD_STREAM also its bitrate, CPB buffer and QP graphs (graph-bitrate.png,
// graph-cpb.png, graph-qp.png) and STREAM's CPB graph on the level's assumed
// buffer (graph-cpb-assumed.png).
// Usage: velarin-graph-shot STREAM OUT_DIR [HRD_STREAM]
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

bool Index(velarin::TH264MapperThread& Mapper, const char* Path) {
  if (!Mapper.SetH264MapperFile(Path, 0, 0)) {
    std::fprintf(stderr, "cannot open %s\n", Path);
    return false;
  }
  while (!Mapper.Finished() && Mapper.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return true;
}

// Opens picture graph ListType and waits until it has taken in the whole
// stream; false (with a message) when it has not within 30 s.
bool OpenPictureGraph(velarin::gui::TFrameDiagramFrm& Form, int32_t ListType, velarin::TH264MapperThread& Mapper,
                      int32_t& Shown) {
  velarin::gui::OpenStreamGraph(Form, ListType, &Mapper, nullptr, nullptr, std::nullopt, Shown);
  if (!QTest::qWaitFor([&] { return Form.Timeline() == nullptr || Form.Timeline()->Ready(); }, 30000)) {
    std::fprintf(stderr, "graph %d did not take in the stream within 30 s\n", ListType);
    return false;
  }
  QTest::qWait(50);  // the tick that found the timeline ready drew it
  return true;
}

bool Save(velarin::gui::TFrameDiagramFrm& Form, const QString& Path) {
  QTest::qWait(300);  // let the window manager and the first paint settle
  const QPixmap shot = Form.screen()->grabWindow(Form.winId());
  return !shot.isNull() && shot.save(Path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: velarin-graph-shot STREAM OUT_DIR [HRD_STREAM]\n");
    return 2;
  }
  velarin::TH264MapperThread mapper;
  if (!Index(mapper, argv[1])) return 1;
  const QDir out(argv[2]);

  velarin::gui::TFrameDiagramFrm form;
  form.resize(900, 420);
  form.move(20, 20);
  int32_t list_type = 0;
  velarin::gui::OpenStreamGraph(form, 0, &mapper, nullptr, nullptr, std::nullopt, list_type);
  QMetaObject::invokeMethod(form.findChild<QWidget*>("btnZoomOut"), "click");
  form.SelectFrameFromIndex(25, 0);  // the second GOP's I frame
  form.SelectFrameFromIndex(0, 0);
  form.SelectFrameIndex(form.List()->Bar(27).Offset);  // a frame inside, as a NAL row would
  if (!Save(form, out.filePath("graph-frames.png"))) return 1;

  velarin::gui::OpenStreamGraph(form, 1, &mapper, nullptr, nullptr, std::nullopt, list_type);
  form.SelectFrameFromIndex(1, 0);
  if (!Save(form, out.filePath("graph-gops.png"))) return 1;
  std::printf("%s\n%s\n", qPrintable(out.filePath("graph-frames.png")), qPrintable(out.filePath("graph-gops.png")));
  if (argc < 4) return 0;

  if (!OpenPictureGraph(form, 3, mapper, list_type)) return 1;
  form.SelectFrameFromIndex(60, 0);
  if (!Save(form, out.filePath("graph-cpb-assumed.png"))) return 1;
  velarin::TH264MapperThread hrd;
  if (!Index(hrd, argv[3])) return 1;
  const struct {
    int32_t ListType;
    const char* File;
  } kShots[] = {{2, "graph-bitrate.png"}, {3, "graph-cpb.png"}, {4, "graph-qp.png"}};
  for (const auto& shot : kShots) {
    if (!OpenPictureGraph(form, shot.ListType, hrd, list_type)) return 1;
    form.SelectFrameFromIndex(100, 0);
    if (!Save(form, out.filePath(shot.File))) return 1;
    std::printf("%s\n", qPrintable(out.filePath(shot.File)));
  }
  return 0;
}
