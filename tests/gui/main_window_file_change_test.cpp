// The window on a stream file that changes while it is indexed: a file that
// grows is shown as it was opened, without a message; a file that shrinks
// gives a message, the indexer ends (nothing spins) and the list, the tree and
// the hex view go on with what is left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document/page_navigation.h"
#include "fixtures.h"
#include "index/h264_mapper_thread.h"
#include "nal_list_view.h"
#include "scripted_prompt.h"
#include "velarin_form.h"

namespace velarin::gui {
namespace {

namespace fs = std::filesystem;

class MainWindowFileChange : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FSettingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettingsDir.path());
    const std::string base =
        test::X264Stream("gui_change_base.264", "--keyint 12 --min-keyint 12 --bframes 2", 60, "640x360");
    if (base.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
    std::ifstream in(base, std::ios::binary);
    FBase.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(FBase.empty());
  }
  void TearDown() override {
    if (Form) Form->close();
    Form.reset();
    for (const std::string& path : FFiles) fs::remove(path);
  }
  // The base stream repeated to at least Bytes.
  std::string Repeated(const std::string& Name, int64_t Bytes) {
    const std::string path = (fs::temp_directory_path() / (Name + std::to_string(::getpid()) + ".264")).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int64_t n = 0; n < Bytes; n += static_cast<int64_t>(FBase.size()))
      out.write(FBase.data(), static_cast<std::streamsize>(FBase.size()));
    FFiles.push_back(path);
    return path;
  }
  void Append(const std::string& Path, int Copies) {
    std::ofstream out(Path, std::ios::binary | std::ios::app);
    for (int i = 0; i < Copies; ++i) out.write(FBase.data(), static_cast<std::streamsize>(FBase.size()));
  }
  TVelarinForm& Open(const std::string& Path) {
    Form = std::make_unique<TVelarinForm>(Prompt);
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    EXPECT_TRUE(Form->OpenFile(QString::fromStdString(Path), TOpenSource::Menu));
    return *Form;
  }
  // Lets the window's timers run until the indexer has ended; the deadline
  // only keeps a broken indexer from hanging the run.
  bool WaitIndexerEnded() {
    const TH264MapperThread* mapper = Form->Document().Mapper();
    return mapper != nullptr && QTest::qWaitFor([&] { return !mapper->Running(); }, 120000);
  }
  void Key(int QtKey) { QTest::keyClick(Form->ListView(), static_cast<Qt::Key>(QtKey)); }
  // Every unit on the page lies within the document.
  void ExpectPageWithinTheFile() {
    const TVelarinDocument& document = Form->Document();
    for (int32_t row = 0; row < document.Page().Count; ++row) {
      const TNALPack& pack = document.Page().Packs[row];
      EXPECT_LE(pack.Offset + pack.Length, document.FileSize()) << "row " << row;
    }
  }

  QTemporaryDir FSettingsDir;
  test::TScriptedPrompt Prompt;
  std::unique_ptr<TVelarinForm> Form;
  std::string FBase;
  std::vector<std::string> FFiles;
};

TEST_F(MainWindowFileChange, GrowingFileIsShownAsItWasOpened) {
  const std::string path = Repeated("gui_growing", int64_t{64} << 20);
  const int64_t opened = static_cast<int64_t>(fs::file_size(path));
  TVelarinForm& form = Open(path);
  Append(path, 3);
  ASSERT_TRUE(WaitIndexerEnded());
  QTest::qWait(500);  // the window looks at the indexer a few times a second
  EXPECT_TRUE(Prompt.Seen.empty()) << Prompt.Seen.front().Text;
  EXPECT_TRUE(form.Document().Mapper()->Finished());
  EXPECT_EQ(form.Document().FileSize(), opened);
  Key(Qt::Key_End);
  ASSERT_GT(form.Document().Page().Count, 0);
  ExpectPageWithinTheFile();
  const TNALPack& last = form.Document().Page().Packs[form.Document().Page().Count - 1];
  EXPECT_EQ(last.Offset + last.Length, opened) << "the last row ends at the size at open";
}

TEST_F(MainWindowFileChange, ShrinkingFileGivesAMessageAndTheListGoesOn) {
  // Large enough that the indexer is still at work when the file is cut.
  const std::string path = Repeated("gui_shrinking", int64_t{160} << 20);
  const int64_t opened = static_cast<int64_t>(fs::file_size(path));
  TVelarinForm& form = Open(path);
  Append(path, 2);
  const int64_t cut = 2 << 20;
  fs::resize_file(path, static_cast<std::uintmax_t>(cut));
  ASSERT_TRUE(WaitIndexerEnded()) << "the indexer never ended";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Prompt.Seen.empty(); }, 5000)) << "no message";
  ASSERT_EQ(Prompt.Seen.size(), 1u);
  EXPECT_EQ(Prompt.Seen[0].Kind, TPromptKind::Warning);
  const TVelarinDocument& document = form.Document();
  const int64_t left = document.FileSize();
  EXPECT_EQ(left, cut);
  EXPECT_EQ(Prompt.Seen[0].Text, ShrinkMessage(path, opened, left));
  EXPECT_TRUE(document.Mapper()->Finished());
  EXPECT_EQ(form.ListScrollBar()->maximum(), ListScrollMaximum(left));

  // Paging and selecting go on within what is left.
  ASSERT_GT(document.Page().Count, 0);
  Key(Qt::Key_PageDown);
  Key(Qt::Key_Down);
  EXPECT_GE(form.ListView()->SelectedRow(), 0);
  EXPECT_FALSE(form.Tree().DepthFirstTexts().empty());
  EXPECT_FALSE(form.HexEdit()->toPlainText().isEmpty());
  ExpectPageWithinTheFile();
  Key(Qt::Key_End);
  ASSERT_GT(document.Page().Count, 0);
  ExpectPageWithinTheFile();
  Key(Qt::Key_Home);
  EXPECT_EQ(document.Page().Packs[0].Offset, 0);
  EXPECT_EQ(Prompt.Seen.size(), 1u) << "the shrink is reported once";
}

}  // namespace
}  // namespace velarin::gui
