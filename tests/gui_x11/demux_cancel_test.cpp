// Cancel in the processing window of a container extraction, clicked as a
// user clicks it: the pointer moved onto the button and pressed through the X
// server (xdotool), while the application-modal extraction dialog of the main
// window is up. Run by tests/gui_x11/run-under-xvfb.sh.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <filesystem>

#include "demux/demux_extraction.h"
#include "dialog_answerer.h"
#include "fixtures.h"
#include "long_stream.h"
#include "nal_list_view.h"
#include "processing_form.h"
#include "scripted_prompt.h"
#include "velarin_form.h"
#include "zeb_demux_stream_form.h"

namespace velarin::gui {
namespace {

namespace fs = std::filesystem;

// A left click in the middle of Widget, sent by the X server.
bool Click(const QWidget& Widget) {
  const QPoint centre = Widget.mapToGlobal(Widget.rect().center());
  return QProcess::execute(QStringLiteral("xdotool"),
                           {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
                            QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

// The bytes the processing window's last line reports, -1 without the window.
int64_t SizeShown() {
  TProcessingForm* progress = ProcessingForm();
  if (progress == nullptr) return -1;
  return progress->Memo1->document()->lastBlock().text().section(' ', 2, 2).toLongLong();
}

TEST(DemuxCancelByMouse, StopsTheExtractionAndOpensOnlyThePart) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
    GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh)";
  const std::string ts = test::LongTransportStream();
  if (ts.empty()) GTEST_SKIP() << "ffmpeg with libx264 missing";
  QTemporaryDir outputs;
  ASSERT_TRUE(outputs.isValid());
  const std::string folder = outputs.path().toStdString() + "/";
  QSettings("Torvane", "Carnoval").setValue("DemuxFolder", QString::fromStdString(folder));
  SetDemuxLibraryFolder(VELARIN_PLUGIN_DIR);

  test::TScriptedPrompt prompt;
  TVelarinForm form(prompt);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  bool answered = false, extracting = false, clicked = false;
  test::TDialogAnswerer answerer(
      "", [](const QString&) { return QMessageBox::Ok; },
      [&](QDialog* Dialog) {
        auto* dialog = qobject_cast<TZebDemuxStreamForm*>(Dialog);
        if (dialog == nullptr || answered || !QTest::qWaitForWindowExposed(dialog)) return;
        answered = true;
        ASSERT_TRUE(Click(*dialog->btnDemuxAndLoad));
        QTRY_VERIFY_WITH_TIMEOUT(SizeShown() > 0, 60000);
        extracting = dialog->Extracting();
        ASSERT_TRUE(extracting) << "the extraction ended before Cancel could be clicked";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ProcessingForm()));
        clicked = Click(*ProcessingForm()->btnCancel);
      });
  form.ListView()->OnFileDropped(QString::fromStdString(ts));
  SetDemuxLibraryFolder("");
  ASSERT_TRUE(answered);
  ASSERT_TRUE(extracting);
  ASSERT_TRUE(clicked);

  EXPECT_EQ(ProcessingForm(), nullptr);
  // The part extracted before Cancel is open, and the user is told it is a part.
  ASSERT_TRUE(form.Document().IsOpen());
  const std::string opened = form.Document().FileName();
  EXPECT_EQ(prompt.Texts(), std::vector<std::string>{WithFileName(kIncompleteExtraction, opened)});
  std::string whole;
  test::RunCommand("ffmpeg -v error -y -i '" + ts + "' -map 0:v:0 -c copy -f h264 - | wc -c", &whole);
  EXPECT_GT(fs::file_size(opened), 0u);
  EXPECT_LT(fs::file_size(opened), std::stoull(whole));
  // Nothing else: the folder holds that file alone.
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().string());
  EXPECT_EQ(files, std::vector<std::string>{opened});
}

}  // namespace
}  // namespace velarin::gui
