// GUI tests run the real widgets on Qt's offscreen platform, with settings in
// a private folder so no test touches the user's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

int ThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Qt paints large areas on its own pool threads, which end with the
// application and free their thread data on the way out. The leak check at
// exit saw that data as lost when it ran while a pool thread was still on its
// way (about one run in a hundred on a busy machine), so the tests end only
// once this is the process's last thread, or after two seconds.
void WaitForTheOtherThreads() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (ThreadCount() > 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int status = 0;
  {
    QApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  WaitForTheOtherThreads();
  return status;
}
