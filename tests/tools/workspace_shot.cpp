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
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <thread>

#include "index/h264_mapper_thread.h"
#include "nal_list_view.h"
#include "scripted_prompt.h"
#include "velarin_form.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: velarin-workspace-shot STREAM OUT.png\n");
    return 2;
  }
  // A private settings folder: the layout a first start gets.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  velarin::test::TScriptedPrompt prompt;
  velarin::gui::TVelarinForm form(prompt);
  form.SetCommandLineFile(QString::fromLocal8Bit(argv[1]));
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  QCoreApplication::processEvents();  // the command-line file opens once the window is exposed
  velarin::TH264MapperThread* mapper = form.Document().Mapper();
  if (mapper == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  while (!mapper->Finished() && mapper->Running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  form.Action(QStringLiteral("StreamFrameGraph1"))->trigger();
  form.Action(QStringLiteral("PictureTimeline1"))->trigger();
  for (int row = 0; row < form.Document().Page().Count; ++row)
    if ((form.Document().Page().Packs[row].Header & 0x1F) == 7) {
      form.ListView()->SelectRow(row);
      break;
    }
  form.UpdateSelectedPack();
  form.TreeView()->expandAll();
  QTest::qWait(500);  // let the window manager, the docks and the first paint settle
  const QPixmap shot = form.screen()->grabWindow(form.winId());
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[2]))) return 1;
  std::printf("%s\n", argv[2]);
  form.close();
  return 0;
}
