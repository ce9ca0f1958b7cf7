// The main of the Qt test programs: one application, settings in a private
// folder so no test touches the user's own, and an end only once Qt's own
// threads have ended (see last_thread.h).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "last_thread.h"

namespace velarin::test {

inline int RunQtTests(int& argc, char** argv) {
  int status = 0;
  {
    QApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  WaitToBeTheLastThread();
  return status;
}

}  // namespace velarin::test
