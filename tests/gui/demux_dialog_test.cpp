// "Extract Elementary Stream" on the real demultiplexer libraries: the stream
// list, the button that only an H.264 stream enables, the proposed names,
// "..." onto an existing file, Cancel in the dialog and during the
// extraction (which runs while the dialog answers); and a container opened by the command line, a drop and the
// Open command ends as the extracted stream in the NAL list.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

#include "demux/demux_extraction.h"
#include "demux/zeb_demux_ex.h"
#include "dialog_answerer.h"
#include "document/open_flow.h"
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

std::string Source() { return test::X264Stream("demux_dialog.264", "--keyint 25 --bframes 2", 40); }

std::string Mp4() {
  const std::string source = Source();
  return source.empty()
             ? ""
             : test::FfmpegFixture("demux_dialog.mp4",
                                   "-fflags +genpts -r 25 -f h264 -i '" + source +
                                       "' -f lavfi -i sine=d=1 -map 0 -map 1 -c:v copy -c:a aac -shortest -f mp4");
}

// What ffmpeg's stream copy makes of the container's H.264 stream.
std::vector<uint8_t> Reference(const std::string& Container) {
  const std::string out = Container + ".reference.264";
  if (!fs::exists(out))
    test::RunCommand("ffmpeg -v error -y -i '" + Container +
                     "' -map 0:v:0 -c:v copy -bsf:v h264_mp4toannexb -f h264 '" + out + "'");
  return test::ReadWholeFile(out);
}

// A stand-in for the window: records what the flow loads.
class TRecordingHost : public TDocumentHost {
 public:
  bool LoadFile(const std::string& FileName, bool) override {
    Loaded.push_back(FileName);
    return true;
  }
  bool UnloadFile() override { return true; }
  bool TryDemuxFile(const std::string&, bool&) override { return false; }
  std::vector<std::string> Loaded;
};

class DemuxDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FOutputs.isValid());
    FFolder = FOutputs.path().toStdString() + "/";
    SetDemuxLibraryFolder(VELARIN_PLUGIN_DIR);
  }
  void TearDown() override { SetDemuxLibraryFolder(""); }

  // The dialog over Demux's streams of Container, saving into the test's
  // folder, shown; false when it never appeared.
  bool Show(TZebDemuxStreamForm& Form, TZebDemuxEx* Demux, const std::string& Container) {
    Form.SetDemux(Demux);
    Form.SetFileNameIn(Container);
    Form.SetSaveFolder(FFolder);
    Form.show();
    return QTest::qWaitForWindowExposed(&Form);
  }
  std::unique_ptr<TZebDemuxEx> Demux(const std::string& Container) {
    auto demux = TZebDemuxEx::Create(VELARIN_PLUGIN_DIR);
    EXPECT_TRUE(demux && demux->LoadFile(Container)) << Container;
    return demux;
  }
  // Runs the extraction flow; Answer handles the stream dialog once it is up.
  bool Run(const std::string& Container, std::function<void(TZebDemuxStreamForm&)> Answer, bool& Cancelled) {
    TRecordingHost host;
    TZebDemuxStreamDialog dialog(nullptr, FPrompt);
    bool answered = false;  // the dialog stays up while the extraction lets events through
    test::TDialogAnswerer answerer(
        "", [](const QString&) { return QMessageBox::Ok; },
        [&](QDialog* Dialog) {
          auto* form = qobject_cast<TZebDemuxStreamForm*>(Dialog);
          if (form == nullptr || !form->isVisible() || answered) return;
          answered = true;
          Answer(*form);
        });
    const bool loaded = TryDemuxFile(host, Container, Cancelled, FFolder, dialog, FPrompt, VELARIN_PLUGIN_DIR);
    FLoaded = host.Loaded;
    return loaded;
  }

  QTemporaryDir FOutputs;
  std::string FFolder;
  test::TScriptedPrompt FPrompt;
  std::vector<std::string> FLoaded;
};

QPoint CellCentre(QTableWidget& List, int Row) { return List.visualItemRect(List.item(Row, 0)).center(); }

TEST_F(DemuxDialog, AnMpeg2OnlyContainerCannotBeExtracted) {
  const std::string ts = test::FfmpegFixture(
      "demux_mpeg2.ts", "-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 10 -c:v mpeg2video -f mpegts");
  if (ts.empty()) GTEST_SKIP() << "ffmpeg missing";
  auto demux = Demux(ts);
  ASSERT_TRUE(demux);
  TZebDemuxStreamForm form(nullptr, FPrompt);
  ASSERT_TRUE(Show(form, demux.get(), ts));
  ASSERT_EQ(form.ListViewStreamInfo->rowCount(), 1);
  EXPECT_EQ(form.ListViewStreamInfo->item(0, 2)->text(), "MPEG-2 video");
  EXPECT_EQ(form.leOutputFileName->text().toStdString(), FFolder + "demux_mpeg2_0000.m2v");
  EXPECT_FALSE(form.btnDemuxAndLoad->isEnabled());
  QTest::mouseDClick(form.ListViewStreamInfo->viewport(), Qt::LeftButton, {}, CellCentre(*form.ListViewStreamInfo, 0));
  QApplication::processEvents();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_FALSE(fs::exists(FFolder + "demux_mpeg2_0000.m2v"));
}

TEST_F(DemuxDialog, MoreThan128StreamsListTheFirst128) {
  std::string maps;
  for (int i = 0; i < 130; ++i) maps += " -map 0:a";
  const std::string mkv =
      test::FfmpegFixture("demux_130.mkv", "-f lavfi -i sine=d=0.1" + maps + " -c:a pcm_s16le -f matroska");
  if (mkv.empty()) GTEST_SKIP() << "ffmpeg missing";
  auto demux = Demux(mkv);
  ASSERT_TRUE(demux);
  int32_t count = 0;
  ASSERT_TRUE(demux->GetStreamsCount(&count));
  EXPECT_EQ(count, 130);
  TZebDemuxStreamForm form(nullptr, FPrompt);
  ASSERT_TRUE(Show(form, demux.get(), mkv));
  EXPECT_EQ(form.ListViewStreamInfo->rowCount(), 128);
  EXPECT_EQ(form.ListViewStreamInfo->item(127, 2)->text(), "PCM audio");
}

TEST_F(DemuxDialog, TwoExtractionsIntoOneFolderAreNumbered) {
  const std::string mp4 = Mp4();
  if (mp4.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const auto extract = [](TZebDemuxStreamForm& Form) {
    // The H.264 stream is the first; its name is proposed as soon as it is selected.
    EXPECT_TRUE(Form.btnDemuxAndLoad->isEnabled());
    Form.btnDemuxAndLoad->click();
  };
  for (const char* expected : {"demux_dialog_0000.264", "demux_dialog_0001.264"}) {
    bool cancelled = true;
    EXPECT_TRUE(Run(mp4, extract, cancelled));
    EXPECT_FALSE(cancelled);
    ASSERT_EQ(FLoaded, std::vector<std::string>{FFolder + expected});
    EXPECT_TRUE(test::ReadWholeFile(FLoaded[0]) == Reference(mp4));
    // The next extraction proposes the folder of this one.
    EXPECT_EQ(FFolder, FOutputs.path().toStdString() + "/");
  }
  EXPECT_TRUE(FPrompt.Seen.empty());
}

TEST_F(DemuxDialog, CancelInTheDialogExtractsNothing) {
  const std::string mp4 = Mp4();
  if (mp4.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  bool cancelled = false;
  EXPECT_FALSE(Run(
      mp4, [](TZebDemuxStreamForm& Form) { Form.btnCancel->click(); }, cancelled));
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(FLoaded.empty());
  EXPECT_TRUE(fs::is_empty(FFolder));
}

TEST_F(DemuxDialog, SelectingTheAudioStreamDisablesTheButton) {
  const std::string mp4 = Mp4();
  if (mp4.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  auto demux = Demux(mp4);
  TZebDemuxStreamForm form(nullptr, FPrompt);
  ASSERT_TRUE(Show(form, demux.get(), mp4));
  ASSERT_EQ(form.ListViewStreamInfo->rowCount(), 2);
  EXPECT_EQ(form.ListViewStreamInfo->item(1, 2)->text(), "AAC audio");
  form.ListViewStreamInfo->selectRow(1);
  EXPECT_FALSE(form.btnDemuxAndLoad->isEnabled());
  EXPECT_EQ(form.leOutputFileName->text().toStdString(), FFolder + "demux_dialog_0000.aac");
  form.ListViewStreamInfo->clearSelection();
  EXPECT_FALSE(form.btnDemuxAndLoad->isEnabled());
  form.ListViewStreamInfo->selectRow(0);
  EXPECT_TRUE(form.btnDemuxAndLoad->isEnabled());
  EXPECT_EQ(form.leOutputFileName->text().toStdString(), FFolder + "demux_dialog_0000.264");
}

// The id columns take their header's and their cells' width, in the default
// font and in one half again as large (as at 150 % scaling).
TEST_F(DemuxDialog, IdColumnsShowTheirWholeHeaders) {
  const std::string mp4 = Mp4();
  if (mp4.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  auto demux = Demux(mp4);
  const QFont normal = QApplication::font();
  // The next tests get the default font back whatever happens here.
  const std::unique_ptr<const QFont, void (*)(const QFont*)> restore(
      &normal, [](const QFont* Font) { QApplication::setFont(*Font); });
  for (const double scale : {1.0, 1.5}) {
    SCOPED_TRACE(scale);
    QFont font = normal;
    font.setPointSizeF(normal.pointSizeF() * scale);
    QApplication::setFont(font);
    {
      TZebDemuxStreamForm form(nullptr, FPrompt);
      ASSERT_TRUE(Show(form, demux.get(), mp4));
      QTableWidget& list = *form.ListViewStreamInfo;
      ASSERT_EQ(list.rowCount(), 2);
      for (const int column : {0, 1}) {
        SCOPED_TRACE(list.horizontalHeaderItem(column)->text().toStdString());
        const int width = list.horizontalHeader()->sectionSize(column);
        EXPECT_GE(width, list.horizontalHeader()->sectionSizeHint(column));
        for (int row = 0; row < list.rowCount(); ++row)
          EXPECT_GT(width, list.fontMetrics().horizontalAdvance(list.item(row, column)->text()));
        EXPECT_GT(width, list.fontMetrics().horizontalAdvance(list.horizontalHeaderItem(column)->text()));
      }
    }
  }
}

TEST_F(DemuxDialog, AnExistingFileChosenIsReplacedOnlyByACompleteExtraction) {
  const std::string mp4 = Mp4();
  if (mp4.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  auto demux = Demux(mp4);
  const std::string existing = FFolder + "chosen.264";
  for (const auto answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
    { std::ofstream(existing) << "old"; }
    TZebDemuxStreamForm form(nullptr, FPrompt);
    ASSERT_TRUE(Show(form, demux.get(), mp4));
    test::TDialogAnswerer answerer(existing, [&](const QString&) { return answer; });
    form.btnSaveFile->click();
    ASSERT_EQ(answerer.Asked.size(), 1u);
    EXPECT_EQ(answerer.Asked[0], "The file " + existing + " already exists. Do you want to replace it?");
    // Confirmed or not, the old file stays as it is until an extraction replaces it.
    EXPECT_EQ(test::ReadWholeFile(existing), std::vector<uint8_t>({'o', 'l', 'd'}));
    if (answer == QMessageBox::Cancel) {
      EXPECT_EQ(form.FileNameOut(), FFolder + "demux_dialog_0000.264");
      continue;
    }
    EXPECT_EQ(form.FileNameOut(), existing);
    EXPECT_EQ(form.leOutputFileName->text().toStdString(), existing);
    form.btnDemuxAndLoad->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form.Extracting(), 60000);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.Incomplete());
    EXPECT_TRUE(test::ReadWholeFile(existing) == Reference(mp4));
  }
  // The container itself is refused as the output.
  TZebDemuxStreamForm form(nullptr, FPrompt);
  ASSERT_TRUE(Show(form, demux.get(), mp4));
  const auto before = test::ReadWholeFile(mp4);
  test::TDialogAnswerer answerer(mp4, [](const QString&) { return QMessageBox::Ok; });
  form.btnSaveFile->click();
  EXPECT_TRUE(answerer.Asked.empty());
  EXPECT_EQ(FPrompt.Texts(), std::vector<std::string>{"The output file cannot be the container " + mp4 + " itself."});
  EXPECT_NE(form.FileNameOut(), mp4);
  EXPECT_TRUE(test::ReadWholeFile(mp4) == before);
}

// The proposed name may come to name the container itself (a link made after
// the proposal): "Demultiplex and Load" refuses it, and the dialog stays up
// for another choice instead of closing as if a stream had been extracted.
TEST_F(DemuxDialog, AnOutputThatIsTheContainerKeepsTheDialogUp) {
  const std::string mp4 = Mp4();
  if (mp4.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::string container = FFolder + "clip.mp4";
  fs::copy_file(mp4, container);
  auto demux = Demux(container);
  TZebDemuxStreamForm form(nullptr, FPrompt);
  ASSERT_TRUE(Show(form, demux.get(), container));
  ASSERT_EQ(form.FileNameOut(), FFolder + "clip_0000.264");
  fs::create_hard_link(container, form.FileNameOut());
  const auto before = test::ReadWholeFile(container);
  form.btnDemuxAndLoad->click();
  EXPECT_EQ(FPrompt.Texts(),
            std::vector<std::string>{"The output file cannot be the container " + container + " itself."});
  EXPECT_FALSE(form.Extracting());
  EXPECT_TRUE(form.isVisible());
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_TRUE(form.btnDemuxAndLoad->isEnabled());
  EXPECT_TRUE(test::ReadWholeFile(container) == before);
}

// A stream that delivers nothing leaves no file to open: the user is told,
// and the dialog stays up for another choice.
TEST_F(DemuxDialog, AStreamWithoutDataIsRefusedAndTheDialogStays) {
  const std::string mp4 = test::FfmpegFixture(
      "demux_no_samples.mp4",
      "-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 0 -c:v libx264 -movflags frag_keyframe+empty_moov -f mp4");
  if (mp4.empty()) GTEST_SKIP() << "ffmpeg with libx264 missing";
  auto demux = Demux(mp4);
  TZebDemuxStreamForm form(nullptr, FPrompt);
  ASSERT_TRUE(Show(form, demux.get(), mp4));
  ASSERT_TRUE(form.btnDemuxAndLoad->isEnabled());
  form.btnDemuxAndLoad->click();
  QTRY_VERIFY_WITH_TIMEOUT(!form.Extracting(), 60000);
  EXPECT_EQ(FPrompt.Texts(),
            std::vector<std::string>{WithFileName(kNoStreamData, FFolder + "demux_no_samples_0000.264")});
  EXPECT_TRUE(form.isVisible());
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_TRUE(form.btnDemuxAndLoad->isEnabled());
  EXPECT_TRUE(form.ListViewStreamInfo->isEnabled());
  EXPECT_TRUE(fs::is_empty(FFolder));
}

// A library that counts a stream it then cannot describe: the row says so
// rather than passing for a stream 0 of unknown type, and cannot be extracted.
TEST_F(DemuxDialog, AStreamTheLibraryCannotDescribeIsListedAsSuch) {
  auto demux = TZebDemuxEx::Create(VELARIN_FAKE_DEMUX_DIR, {{"fake_accepts.so", ""}});
  ASSERT_TRUE(demux && demux->LoadFile("/any/container.mp4"));
  void* library = ::dlopen(VELARIN_FAKE_DEMUX_DIR "fake_accepts.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  const auto setCount = reinterpret_cast<void (*)(int32_t)>(::dlsym(library, "FakeSetStreamsCount"));
  ASSERT_NE(setCount, nullptr);
  setCount(3);
  TZebDemuxStreamForm form(nullptr, FPrompt);
  const bool shown = Show(form, demux.get(), "/any/container.mp4");
  setCount(2);
  ::dlclose(library);
  ASSERT_TRUE(shown);
  ASSERT_EQ(form.ListViewStreamInfo->rowCount(), 3);
  const auto row = [&](int Row) {
    std::vector<std::string> cells;
    for (int column = 0; column < 3; ++column)
      cells.push_back(form.ListViewStreamInfo->item(Row, column)->text().toStdString());
    return cells;
  };
  EXPECT_EQ(row(0), (std::vector<std::string>{"1", "256", "AVC/H.264 video"}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"?", "?", "(not described by the library)"}));
  form.ListViewStreamInfo->selectRow(2);
  EXPECT_FALSE(form.btnDemuxAndLoad->isEnabled());
}

// The bytes the processing window's last line reports.
int64_t SizeShown() {
  TProcessingForm* progress = ProcessingForm();
  if (progress == nullptr) return -1;
  const QString line = progress->Memo1->document()->lastBlock().text();
  return line.section(' ', 2, 2).toLongLong();
}

// The extraction runs while the dialog and its processing window answer:
// the controls that would start another one or change its output are off,
// and Cancel in the processing window, Cancel in the dialog and Esc each
// stop it. The part extracted is opened, with the warning that it is only a part.
TEST_F(DemuxDialog, CancelDuringTheExtractionOpensThePartialFileAndSaysSo) {
  const std::string ts = test::LongTransportStream();
  if (ts.empty()) GTEST_SKIP() << "ffmpeg with libx264 missing";
  const std::vector<uint8_t> whole = Reference(ts);
  const std::pair<const char*, std::function<void(TZebDemuxStreamForm&)>> stops[] = {
      {"Cancel in the processing window",
       [](TZebDemuxStreamForm&) { QTest::mouseClick(ProcessingForm()->btnCancel, Qt::LeftButton); }},
      {"Cancel in the dialog", [](TZebDemuxStreamForm& Form) { QTest::mouseClick(Form.btnCancel, Qt::LeftButton); }},
      {"Esc", [](TZebDemuxStreamForm& Form) { QTest::keyClick(&Form, Qt::Key_Escape); }},
  };
  for (const auto& [name, stop] : stops) {
    SCOPED_TRACE(name);
    FPrompt.Seen.clear();
    for (const auto& entry : fs::directory_iterator(FFolder)) fs::remove(entry.path());
    bool cancelled = true;
    const bool loaded = Run(
        ts,
        [&, stop = stop](TZebDemuxStreamForm& Form) {
          Form.btnDemuxAndLoad->click();
          ASSERT_TRUE(Form.Extracting());
          ASSERT_NE(ProcessingForm(), nullptr);
          // The dialog's own window: its modality does not block it.
          EXPECT_EQ(ProcessingForm()->parentWidget(), &Form);
          EXPECT_FALSE(Form.ListViewStreamInfo->isEnabled());
          EXPECT_FALSE(Form.btnSaveFile->isEnabled());
          EXPECT_FALSE(Form.btnDemuxAndLoad->isEnabled());
          // Neither a second click nor a double-click on the row starts another extraction.
          Form.btnDemuxAndLoad->click();
          QTest::mouseDClick(Form.ListViewStreamInfo->viewport(), Qt::LeftButton, {},
                             CellCentre(*Form.ListViewStreamInfo, 0));
          QTRY_VERIFY_WITH_TIMEOUT(SizeShown() > 0, 60000);
          ASSERT_TRUE(Form.Extracting()) << "the extraction ended before it could be stopped";
          stop(Form);
        },
        cancelled);
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(cancelled);
    ASSERT_EQ(FLoaded.size(), 1u);
    const auto partial = test::ReadWholeFile(FLoaded[0]);
    EXPECT_GT(partial.size(), 0u);
    EXPECT_LT(partial.size(), whole.size());
    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), whole.begin()));
    EXPECT_EQ(FPrompt.Texts(), std::vector<std::string>{WithFileName(kIncompleteExtraction, FLoaded[0])});
    EXPECT_EQ(ProcessingForm(), nullptr);
    // One file, the one opened: nothing of a second extraction, no temporary file.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(FFolder)) files.push_back(entry.path().string());
    EXPECT_EQ(files, std::vector<std::string>{FLoaded[0]});
  }
}

// The window's three ways in: the extraction dialog comes up, and the list
// then shows the extracted stream.
class DemuxOpen : public DemuxDialog {
 protected:
  void SetUp() override {
    DemuxDialog::SetUp();
    ASSERT_TRUE(FSettings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.path());
    QSettings("Torvane", "Carnoval").setValue("DemuxFolder", QString::fromStdString(FFolder));
  }
  void TearDown() override {
    if (FForm) FForm->close();
    DemuxDialog::TearDown();
  }
  test::TDialogAnswerer Answerer(const std::string& OpenFile) {
    return test::TDialogAnswerer(
        OpenFile, [](const QString&) { return QMessageBox::Ok; },
        [this](QDialog* Dialog) {
          if (auto* form = qobject_cast<TZebDemuxStreamForm*>(Dialog); form && form->isVisible() && FDialogs == 0) {
            ++FDialogs;
            form->btnDemuxAndLoad->click();
          }
        });
  }
  void ExpectExtractedStreamOpen(const std::string& Container, const std::string& Name) {
    EXPECT_EQ(FDialogs, 1);
    ASSERT_TRUE(FForm->Document().IsOpen());
    EXPECT_EQ(FForm->Document().FileName(), FFolder + Name);
    EXPECT_EQ(FForm->ListView()->model()->index(0, 3).data().toString(), "Sequence parameter set");
    EXPECT_TRUE(test::ReadWholeFile(FFolder + Name) == Reference(Container));
    EXPECT_TRUE(FPrompt.Seen.empty());
  }

  QTemporaryDir FSettings;
  std::unique_ptr<TVelarinForm> FForm;
  int FDialogs = 0;
};

TEST_F(DemuxOpen, CommandLineDropAndOpenCommand) {
  const std::string mp4 = Mp4();
  if (mp4.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  {
    auto answerer = Answerer("");
    FForm = std::make_unique<TVelarinForm>(FPrompt);
    FForm->SetCommandLineFile(QString::fromStdString(mp4));
    FForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    QCoreApplication::processEvents();  // the command-line file opens once the window is exposed
    ExpectExtractedStreamOpen(mp4, "demux_dialog_0000.264");
  }
  {
    FDialogs = 0;
    auto answerer = Answerer("");
    FForm->ListView()->OnFileDropped(QString::fromStdString(mp4));
    ExpectExtractedStreamOpen(mp4, "demux_dialog_0001.264");
  }
  {
    FDialogs = 0;
    auto answerer = Answerer(mp4);
    FForm->Action("Open1")->trigger();
    ExpectExtractedStreamOpen(mp4, "demux_dialog_0002.264");
  }
  // The folder of the last extraction is kept with the settings.
  FForm->close();
  FForm.reset();
  EXPECT_EQ(QSettings("Torvane", "Carnoval").value("DemuxFolder").toString().toStdString(), FFolder);
}

}  // namespace
}  // namespace velarin::gui
