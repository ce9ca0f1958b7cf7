// Esc pressed on a real X11 display in the "Decoding in progress..." dialog:
// the decode is cancelled as by the Cancel button, the window's event loop
// keeps running while the decoding thread ends, and no temporary file is
// left. The key goes through the X server (xdotool), as a user's does.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "decoding_form.h"
#include "dialog_answerer.h"
#include "fixtures.h"
#include "scripted_prompt.h"
#include "velarin_form.h"
#include "video_preview.h"

namespace velarin::gui {
namespace {

namespace fs = std::filesystem;

// Notes when the dialog receives the Esc key, before the dialog acts on it.
class TEscWatch : public QObject {
 public:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) Received = true;
    return QObject::eventFilter(Watched, Event);
  }
  bool Received = false;
};

TEST(DecodeCancel, EscInTheProgressDialogCancelsWhileTheWindowRunsOn) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  if (!test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  // Many pictures of 1280x720, so that the decode runs long after Esc would end it.
  const std::string stream = test::X264Stream("x11_decode_cancel.264", "--qp 2 --keyint 250", 120, "1280x720");
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string target = (fs::path(folder.path().toStdString()) / "out.rgb").string();

  test::TScriptedPrompt prompt;
  TVelarinForm form(prompt);
  form.VideoPreview()->SetLibraryFolder(QStringLiteral(VELARIN_PLUGIN_DIR));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(form.OpenFile(QString::fromStdString(stream), TOpenSource::Menu));

  TEscWatch esc;
  bool sent = false;
  int ticksAfterEsc = 0;
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout, [&] { ticksAfterEsc += esc.Received ? 1 : 0; });
  heartbeat.start(1);
  test::TDialogAnswerer answerer(
      target, [](const QString&) { return QMessageBox::Ok; },
      [&](QDialog* Dialog) {
        auto* decoding = qobject_cast<TDecodingForm*>(Dialog);
        if (decoding == nullptr || sent || !decoding->isActiveWindow()) return;
        decoding->installEventFilter(&esc);
        sent = true;
        QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
      });
  form.Action(QStringLiteral("RGB321"))->trigger();

  ASSERT_TRUE(sent) << "the progress dialog never became the active window";
  EXPECT_TRUE(esc.Received);
  // The events of the window went on between the key and the end of the thread.
  EXPECT_GT(ticksAfterEsc, 0);
  const uintmax_t picture = 1280 * 720 * 4;
  ASSERT_TRUE(fs::exists(target));
  const uintmax_t pictures = fs::file_size(target) / picture;
  EXPECT_EQ(fs::file_size(target) % picture, 0u);
  EXPECT_LT(pictures, 120u);
  ASSERT_EQ(prompt.Seen.size(), 1u);
  EXPECT_EQ(prompt.Seen[0].Text,
            "Decoding was cancelled. The file " + target + " holds " + std::to_string(pictures) + " pictures.");
  // Only the file that was asked for: no temporary file beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path().toStdString()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"out.rgb"});
}

}  // namespace
}  // namespace velarin::gui
