// Shows the "Media Validation" window after a run of the modules in a folder
// over a stream, and saves it as it appears on the screen:
// validation-window.png in OUT_DIR (scripts/validation-screenshot.sh runs it
// on a virtual display).
// Usage: velarin-validation-shot STREAM MODULES_DIR OUT_DIR
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "media_validation_form.h"
#include "message_box_prompt.h"
#include "report/module_kinds.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: velarin-validation-shot STREAM MODULES_DIR OUT_DIR\n");
    return 2;
  }
  std::string folder = argv[2];
  if (folder.empty() || folder.back() != '/') folder += '/';
  velarin::gui::TMessageBoxPrompt prompt;
  velarin::gui::TMediaValidationForm form(nullptr, prompt, folder, velarin::kAvcModuleKind, argv[1], -1);
  form.LoadValidationModules();
  form.move(20, 20);
  form.show();
  prompt.SetParent(&form);
  QTest::qWait(200);
  form.StartValidation();
  QTest::qWait(300);  // let the window manager and the last paint settle
  const QString path = QDir(argv[3]).filePath("validation-window.png");
  const QPixmap shot = form.screen()->grabWindow(form.winId());
  if (shot.isNull() || !shot.save(path)) return 1;
  std::printf("%s\n", qPrintable(path));
  return 0;
}
