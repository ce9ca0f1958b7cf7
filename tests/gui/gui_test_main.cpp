// GUI tests run the real widgets on Qt's offscreen platform.
#include <QtGlobal>

#include "qt_test_main.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return velarin::test::RunQtTests(argc, argv);
}
