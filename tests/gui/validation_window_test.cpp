// The "Media Validation" window over a stand-in validation module loaded from
// a folder as the real one is (Halvern.zebl, with check groups): the module
// list and its checks from the remembered mask, a run with its counts,
// coloured rows and progress, Stop, closing refused while running, the
// report saved in each format, the module's settings kept, and the Tools →
// Validation command of the main window.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "checker/check_message.h"
#include "dialog_answerer.h"
#include "fixtures.h"
#include "io/offset_text.h"
#include "media_validation_form.h"
#include "nal_list_view.h"
#include "report_list_model.h"
#include "scripted_prompt.h"
#include "velarin_form.h"
#include "window_fixture.h"

namespace velarin::gui {
namespace {

namespace fs = std::filesystem;

const std::string kModules = std::string(VELARIN_FAKE_MODULES) + "halvern/";

// The stand-in, configured through its own exports: the window's load of the
// same file shares this instance.
class TFakeHalvern {
 public:
  // RTLD_NOW resolves every symbol at load; a failed load leaves the handle null, and Loaded
  // reports that.
  TFakeHalvern() : FHandle(::dlopen((kModules + "Halvern.zebl").c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  // Only a handle that was opened is closed.
  ~TFakeHalvern() {
    if (FHandle != nullptr) ::dlclose(FHandle);
  }
  bool Loaded() const { return FHandle != nullptr; }
  // Reports cycle through info, warning and error; a module that never gets
  // past FinalProgress runs until it is stopped.
  void Configure(const char* Name = "Halvern", double FinalProgress = 100, int Reports = 6) {
    using TConfigure = void (*)(int, const char*, double, int, int32_t);
    // The 0x200 passed here is the same value the form is built with in Open and the mask the
    // tests expect once Halvern is checked.
    reinterpret_cast<TConfigure>(::dlsym(FHandle, "FakeCalvexConfigure"))(0, Name, FinalProgress, Reports, 0x200);
    using TGroups = void (*)(int, uint32_t);
    // The settings test expects 0x5 to be stored after the module's settings are shown, while a
    // run with nothing stored reports 0xF.
    reinterpret_cast<TGroups>(::dlsym(FHandle, "FakeCalvexConfigureGroups"))(1, 0x5);
  }
  std::string Calls() const {
    using TCalls = const char* (*)();
    return reinterpret_cast<TCalls>(::dlsym(FHandle, "FakeCalvexCalls"))();
  }

 private:
  void* FHandle;
};

class TValidationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FSettingsDir.isValid());
    ASSERT_TRUE(FFiles.isValid());
    // User settings go to the temporary folder, so every test starts with nothing stored and no
    // real settings are touched.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettingsDir.path());
    // On a failed load the loader's own message is shown.
    ASSERT_TRUE(FFake.Loaded()) << ::dlerror();
    FFake.Configure();
    FStream = File("clip.264");
    std::ofstream(FStream) << "stream bytes";
  }
  std::string File(const std::string& Name) const { return (fs::path(FFiles.path().toStdString()) / Name).string(); }
  // Mask -1 is the default remembered mask; the form gets the prompt, the module folder, the value
  // 0x200, the stream and the mask, then loads its modules before it is shown.
  std::unique_ptr<TMediaValidationForm> Open(int32_t Mask = -1, const std::string& Folder = kModules) {
    auto form = std::make_unique<TMediaValidationForm>(nullptr, FPrompt, Folder, 0x200, FStream, Mask);
    // Saved reports are recorded in FOpened, not opened, so tests can check which path would have
    // been opened.
    form->SetOpenReport([this](const QString& Path) { FOpened.push_back(Path.toStdString()); });
    form->LoadValidationModules();
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }
  template <typename T>
  static T* Control(QWidget& Form, const char* Name) {
    // A missing control fails the test through EXPECT_NE, and the null is still returned.
    T* control = Form.findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(control, nullptr) << Name;
    return control;
  }
  // The '&' of a keyboard mnemonic is dropped so the caption compares as plain text.
  static QString Caption(QPushButton* Button) { return Button->text().remove(QLatin1Char('&')); }
  static std::vector<std::string> Counters(QWidget& Form) {
    // Infos, warnings, errors: the order in which the tests write their expected counts.
    return {Control<QLineEdit>(Form, "edInfos")->text().toStdString(),
            Control<QLineEdit>(Form, "edWarnings")->text().toStdString(),
            Control<QLineEdit>(Form, "edErrors")->text().toStdString()};
  }
  // Which buttons are enabled, in the order Start, Stop, Save Report, Settings, Close.
  static std::string Enabled(QWidget& Form) {
    std::string state;
    // The object names are used as the form defines them, including btnStoptValidation; for
    // example "10011" means Start, Settings and Close are enabled.
    for (const char* name : {"btnStartValidation", "btnStoptValidation", "btnSaveReport", "btnSettings", "btnClose"})
      state += Control<QPushButton>(Form, name)->isEnabled() ? '1' : '0';
    return state;
  }

  QTemporaryDir FSettingsDir;
  QTemporaryDir FFiles;
  // Loaded when the fixture is built, so the module is already in the process when the window
  // loads the same file.
  TFakeHalvern FFake;
  test::TScriptedPrompt FPrompt;
  std::string FStream;
  std::vector<std::string> FOpened;
};

TEST_F(TValidationWindowTest, LayoutCaptionsAndTheModuleChecksFromTheMask) {
  struct TCase {
    const char* Name;
    int32_t Mask;
    bool Checked;
    int32_t MaskAfterCheckingByHand;
  };
  // Mask -1 and 0x200 start checked, 0 and 0x1 do not; once checked by hand, each Halvern case
  // leaves a mask of 0x200.
  const TCase cases[] = {
      {"Halvern", -1, true, 0x200},
      {"Halvern", 0x200, true, 0x200},
      {"Halvern", 0, false, 0x200},
      {"Halvern", 0x1, false, 0x200},
      // A name of no kind: listed, never checked, and nothing in the mask.
      {"Nobody", -1, false, 0},
  };
  for (const TCase& c : cases) {
    FFake.Configure(c.Name);
    auto form = Open(c.Mask);
    EXPECT_EQ(form->windowTitle().toStdString(), "Media Validation - " + FStream + " [" + c.Name + "]");
    QListWidget* modules = Control<QListWidget>(*form, "clbValidationModules");
    ASSERT_EQ(modules->count(), 1) << c.Name;
    EXPECT_EQ(modules->item(0)->text().toStdString(), c.Name);
    EXPECT_EQ(modules->currentRow(), 0) << "the first module is selected";
    EXPECT_EQ(modules->item(0)->checkState() == Qt::Checked, c.Checked) << c.Name << " " << c.Mask;
    // Checking a "Nobody" module does not take: its box stays unchecked and the mask stays 0.
    modules->item(0)->setCheckState(Qt::Checked);  // as a click on its box does
    EXPECT_EQ(modules->item(0)->checkState() == Qt::Checked, c.MaskAfterCheckingByHand != 0) << c.Name;
    EXPECT_EQ(form->LastUsedModulesMask(), c.MaskAfterCheckingByHand) << c.Name << " " << c.Mask;
  }
  auto form = Open();
  EXPECT_EQ(Caption(Control<QPushButton>(*form, "btnStartValidation")), "Start Validation");
  EXPECT_EQ(Caption(Control<QPushButton>(*form, "btnStoptValidation")), "Stop Validation");
  EXPECT_EQ(Caption(Control<QPushButton>(*form, "btnSaveReport")), "Save Report");
  EXPECT_EQ(Caption(Control<QPushButton>(*form, "btnSettings")), "Validation Module Settings");
  EXPECT_EQ(Caption(Control<QPushButton>(*form, "btnClose")), "Close");
  EXPECT_EQ(Control<QLabel>(*form, "lbPorgress")->text(), "Progress:");
  // Start, Settings and Close are enabled; Stop and Save Report are not.
  EXPECT_EQ(Enabled(*form), "10011") << "Stop and Save Report wait for a run";
  EXPECT_EQ(Counters(*form), (std::vector<std::string>{"0", "0", "0"}));
  QTableView* list = Control<QTableView>(*form, "lvReport");
  const char* const headers[] = {"#", "Module", "Stream", "Type", "Message"};
  for (int column = 0; column < 5; ++column)
    EXPECT_EQ(list->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
  EXPECT_GE(list->columnWidth(1), 160);
  EXPECT_GE(list->columnWidth(3), 60);
  EXPECT_GE(list->columnWidth(4), 460);
  // The layout follows the window's size.
  const int before = list->width();
  form->resize(form->width() + 200, form->height() + 100);
  QApplication::processEvents();
  EXPECT_EQ(list->width(), before + 200);
}

// A full run: which buttons are enabled during it and after it, the calls made to the module, the
// final progress, and every report row with its counts, colours and icon.
TEST_F(TValidationWindowTest, ARunCountsAndColoursEveryReport) {
  auto form = Open();
  QPushButton* start = Control<QPushButton>(*form, "btnStartValidation");
  std::string enabledWhileRunning;
  int polled = 0;
  // start->click() returns only after the run ends, and this 1 ms timer fires during the run, so
  // the run keeps processing events; the timer records the buttons once while Running() holds.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (form->Running() && enabledWhileRunning.empty()) enabledWhileRunning = Enabled(*form);
    ++polled;
  });
  watch.start(1);
  start->click();
  watch.stop();
  EXPECT_EQ(enabledWhileRunning, "01000") << "only Stop while running";
  EXPECT_EQ(Enabled(*form), "10111");
  // A full run ends with StopValidation and CloseFile after StartValidation.
  EXPECT_EQ(FFake.Calls(), "Initialize 0\nReset\nOpenFile\nStartValidation\nStopValidation\nCloseFile\n");
  EXPECT_EQ(Control<QLabel>(*form, "lbPorgress")->text(), "Progress: 100.00% ...Done.");
  EXPECT_EQ(Control<QProgressBar>(*form, "prbProgress")->value(), 100);

  // The groups report, six cycling through info, warning and error, the late one from CloseFile.
  TReportListModel* model = form->ReportModel();
  ASSERT_EQ(model->rowCount(), 8);
  // Info is the groups row, reports 0 and 3 and the late row (4); reports 1 and 4 are warnings
  // (2); reports 2 and 5 are errors (2).
  EXPECT_EQ(Counters(*form), (std::vector<std::string>{"4", "2", "2"}));
  struct TRow {
    const char* Number;
    const char* Stream;
    const char* Type;
    const char* Message;
    QColor Background;
  };
  const QColor info(0xF7, 0xF7, 0xFF), warning(0xFF, 0xFF, 0xCC), error(0xFF, 0xCC, 0xCC);
  const TRow rows[] = {
      {"1", "", "Info", "check groups 0xF", info}, {"2", "0", "Info", "report 0", info},
      {"3", "1", "Warning", "report 1", warning},  {"4", "2", "Error", "report 2", error},
      {"5", "3", "Info", "report 3", info},        {"6", "4", "Warning", "report 4", warning},
      {"7", "5", "Error", "report 5", error},      {"8", "", "Info", "late", info},
  };
  for (int row = 0; row < 8; ++row) {
    const TRow& want = rows[row];
    EXPECT_EQ(model->Text(row, 0), want.Number);
    EXPECT_EQ(model->Text(row, 1), "Halvern");
    EXPECT_EQ(model->Text(row, 2), want.Stream);
    EXPECT_EQ(model->Text(row, 3), want.Type);
    EXPECT_EQ(model->Text(row, 4), want.Message);
    for (int column = 0; column < 5; ++column)
      EXPECT_EQ(model->index(row, column).data(Qt::BackgroundRole).value<QColor>(), want.Background) << row;
    // Every row shows an icon in its number column.
    EXPECT_FALSE(model->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull()) << row;
  }
  // A second run starts from an empty list and numbers from 1 again.
  start->click();
  EXPECT_EQ(model->rowCount(), 8);
  EXPECT_EQ(model->Text(0, 0), "1");
  EXPECT_EQ(Counters(*form), (std::vector<std::string>{"4", "2", "2"}));
}

TEST_F(TValidationWindowTest, StopEndsTheRunAndClosingIsRefusedUntilThen) {
  // With a final progress of 50 the run stops only when Stop is pressed.
  FFake.Configure("Halvern", 50);  // never finishes on its own
  auto form = Open();
  bool visibleAfterClose = false, visibleAfterEscape = false;
  // Once the module's progress stays at 50 %: close, Escape, then Stop.
  QTimer watch;
  // The timer acts only once the label shows exactly 50.00% while the run goes on; it stops itself
  // first so it acts once.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (Control<QLabel>(*form, "lbPorgress")->text() != "Progress: 50.00%" || !form->Running()) return;
    watch.stop();
    form->close();
    visibleAfterClose = form->isVisible();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    visibleAfterEscape = form->isVisible();
    // Stop is pressed from inside the run, which lets the Start click below return.
    Control<QPushButton>(*form, "btnStoptValidation")->click();
  });
  watch.start(1);
  Control<QPushButton>(*form, "btnStartValidation")->click();
  EXPECT_TRUE(visibleAfterClose);
  EXPECT_TRUE(visibleAfterEscape);
  EXPECT_FALSE(form->Running());
  // A stopped run makes the same calls as a finished one, StopValidation and CloseFile included.
  EXPECT_EQ(FFake.Calls(), "Initialize 0\nReset\nOpenFile\nStartValidation\nStopValidation\nCloseFile\n");
  EXPECT_EQ(Control<QLabel>(*form, "lbPorgress")->text(), "Progress: 50.00% ...Stopped: the run is incomplete.")
      << "no \"...Done.\" after Stop";
  EXPECT_EQ(Control<QProgressBar>(*form, "prbProgress")->value(), 50);
  EXPECT_EQ(Enabled(*form), "10111");
  // The reports that arrived before the stop are kept, and the last says the run is incomplete.
  ASSERT_EQ(form->ReportModel()->rowCount(), 9);
  EXPECT_EQ(form->ReportModel()->Text(8, kReportColumnMessage), kRunStoppedMessage);
  EXPECT_EQ(form->ReportModel()->Text(8, 3), "Warning");
  // So does a report saved from the run.
  const std::string saved = File("stopped.txt");
  // The save dialog gets the path; every message box is answered Yes.
  test::TDialogAnswerer answerer(saved, [](const QString&) { return QMessageBox::Yes; });
  form->SaveReport();
  std::ifstream in(saved);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(kRunStoppedMessage), std::string::npos) << text;
  // Once the run is over the same close that was refused now hides the form.
  form->close();
  EXPECT_FALSE(form->isVisible()) << "closing works once the run is over";
}

// Each way of having nothing to run gives its own prompt text, in order: no module listed, an
// empty report on save, no module checked (mask 0), and no stream file.
TEST_F(TValidationWindowTest, NothingToRunSaysWhy) {
  const std::string empty = File("no-modules/");
  fs::create_directories(empty);
  auto form = Open(-1, empty);
  EXPECT_EQ(Control<QListWidget>(*form, "clbValidationModules")->count(), 0);
  EXPECT_EQ(form->windowTitle().toStdString(), "Media Validation - " + FStream + " []");
  Control<QPushButton>(*form, "btnStartValidation")->click();
  form->SaveReport();
  auto unchecked = Open(0);
  Control<QPushButton>(*unchecked, "btnStartValidation")->click();
  // The stream file is deleted, so the next form opens without a file to validate.
  fs::remove(FStream);
  auto noFile = Open();
  Control<QPushButton>(*noFile, "btnStartValidation")->click();
  EXPECT_EQ(FPrompt.Texts(), (std::vector<std::string>{"No validation modules selected.", "Report list is empty.",
                                                       "No validation modules selected.", "No file loaded."}));
  // After the failed start the buttons stay as before any run.
  EXPECT_EQ(Enabled(*noFile), "10011") << "nothing ran";
}

TEST_F(TValidationWindowTest, SavesTheReportInTheFormatOfItsExtension) {
  auto form = Open();
  Control<QPushButton>(*form, "btnStartValidation")->click();
  ASSERT_EQ(form->ReportModel()->rowCount(), 8);
  struct TCase {
    const char* Name;
    const char* Starts;
    const char* Holds;  // in the file; in the PDF's text for the PDF
  };
  const TCase cases[] = {
      {"report.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n", "<REPORT INDEX=\"7\">"},
      {"report.csv", "#,Module,Stream,Type,Message\r\n", "\r\n4,Halvern,2,Error,report 2\r\n"},
      {"report.txt", "//////", "8    |Halvern"},
      {"REPORT.HTM", "<HTML>\r\n", "<TR id=\"box-table-c\"><TD>3</TD>"},
      {"report.pdf", "%PDF-", "report 2"},
      {"report.log", "//////", "FileName: "},
  };
  // Without both tools a PDF is checked only for its "%PDF-" start.
  const bool pdfTools = test::HaveProgram("qpdf") && test::HaveProgram("pdftotext");
  for (const TCase& c : cases) {
    const std::string target = File(c.Name);
    test::TDialogAnswerer answerer(target, [](const QString&) { return QMessageBox::Yes; });
    form->SaveReport();
    ASSERT_EQ(answerer.SaveDialogs, 1) << c.Name;
    EXPECT_EQ(answerer.Filters.join(";;").toStdString(),
              "HTML File (*.html);;PDF File (*.pdf);;XML File (*.xml);;CSV File (*.csv);;Text File (*.txt);;All Files "
              "(*)");
    std::ifstream in(target, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind at position 0 tests that the file begins with Starts.
    EXPECT_EQ(written.rfind(c.Starts, 0), 0u) << c.Name;
    // A PDF is one when the PDF tools read it; its rows are in its text.
    if (std::string(c.Name).ends_with(".pdf") && pdfTools) {
      std::string said;
      EXPECT_EQ(test::RunCommand("qpdf --check '" + target + "' 2>&1", &said), 0) << said;
      written.clear();
      // The PDF's extracted text replaces its bytes, so Holds is searched in that text.
      ASSERT_EQ(test::RunCommand("pdftotext '" + target + "' -", &written), 0) << c.Name;
    }
    if (!std::string(c.Name).ends_with(".pdf") || pdfTools) {
      EXPECT_NE(written.find(c.Holds), std::string::npos) << c.Name << ":\n" << written;
    }
    ASSERT_FALSE(FOpened.empty()) << c.Name;
    EXPECT_EQ(FOpened.back(), target) << "the saved report is opened";
  }
  // None of these saves asked anything through the prompt.
  EXPECT_TRUE(FPrompt.Texts().empty());

  // An existing file: kept on No, replaced on Yes.
  const std::string existing = File("old.csv");
  std::ofstream(existing) << "old";
  // Message boxes get Ok, not Yes, so the replace question does not let the save through; the
  // prompt's "Report not saved" question then decides: No keeps "old", Yes ends with the file
  // replaced.
  for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    test::TDialogAnswerer answerer(existing, [](const QString&) { return QMessageBox::Ok; });
    FPrompt.Answers = {answer == QMessageBox::Yes};
    form->SaveReport();
    std::ifstream in(existing, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written == "old", answer == QMessageBox::No);
  }
  EXPECT_EQ(FPrompt.Texts(), (std::vector<std::string>{"Report not saved. Do you want to save it?",
                                                       "Report not saved. Do you want to save it?"}));
  // Never over the validated file itself.
  const std::vector<uint8_t> stream = test::ReadWholeFile(FStream);
  {
    // The save dialog names the validated stream itself; the file keeps its bytes and the prompt
    // refuses.
    test::TDialogAnswerer answerer(FStream, [](const QString&) { return QMessageBox::Ok; });
    FPrompt.Answers = {true};
    form->SaveReport();
  }
  EXPECT_EQ(test::ReadWholeFile(FStream), stream);
  EXPECT_EQ(FPrompt.Texts().back(), "The report cannot be written over the validated file.");
}

// Showing the module's settings stores the check groups it chose, and a later form passes them
// back to the module before a run.
TEST_F(TValidationWindowTest, ModuleSettingsAreShownAndTheirCheckGroupsKept) {
  {
    auto form = Open();
    Control<QPushButton>(*form, "btnSettings")->click();
    EXPECT_NE(FFake.Calls().find("ShowSettings 0\n"), std::string::npos);
  }
  // The form has been destroyed by now, so the groups are read from the stored settings.
  EXPECT_EQ(QSettings(QStringLiteral("Torvane"), QStringLiteral("Carnoval")).value("HalvernCheckGroups").toUInt(),
            0x5u);
  FFake.Configure();  // the module starts again with every group on
  auto form = Open();
  // The stored groups reach the module as SetCheckGroups 5, and the run's first row reports them.
  EXPECT_NE(FFake.Calls().find("SetCheckGroups 5\n"), std::string::npos) << FFake.Calls();
  Control<QPushButton>(*form, "btnStartValidation")->click();
  ASSERT_GT(form->ReportModel()->rowCount(), 0);
  EXPECT_EQ(form->ReportModel()->Text(0, 4), "check groups 0x5");
}

// What holds for any module: the stand-in's folder, and the program's own
// when the checker is built there. Each run's counts are those of its rows,
// every row is coloured by its type, and the report saves in each format.
TEST_F(TValidationWindowTest, AnyModuleRunsCountsColoursAndSaves) {
  // A real x264 stream, so the program's own module, when built, has something to check.
  const std::string stream = test::X264Stream("validation_any_module.264", "--keyint 10", 20);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
  std::vector<std::string> folders = {kModules};
  // The program's own module is tested only when it is built in VELARIN_PLUGIN_DIR.
  if (fs::exists(std::string(VELARIN_PLUGIN_DIR) + "Halvern.zebl")) folders.push_back(VELARIN_PLUGIN_DIR);
  for (const std::string& folder : folders) {
    // Set before each Open, since Open passes FStream to the form.
    FStream = stream;
    auto form = Open(-1, folder);
    ASSERT_EQ(form->ModulesList()->count(), 1) << folder;
    EXPECT_EQ(form->ModulesList()->item(0)->text(), "Halvern") << folder;
    EXPECT_EQ(form->ModulesList()->item(0)->checkState(), Qt::Checked) << folder;
    Control<QPushButton>(*form, "btnStartValidation")->click();
    EXPECT_EQ(Control<QLabel>(*form, "lbPorgress")->text(), "Progress: 100.00% ...Done.") << folder;
    TReportListModel* model = form->ReportModel();
    ASSERT_GT(model->rowCount(), 0) << folder;
    const std::map<QString, QColor> colours = {
        {"Info", QColor(0xF7, 0xF7, 0xFF)}, {"Warning", QColor(0xFF, 0xFF, 0xCC)}, {"Error", QColor(0xFF, 0xCC, 0xCC)}};
    std::map<QString, int> counted;
    for (int row = 0; row < model->rowCount(); ++row) {
      EXPECT_EQ(model->Text(row, 0), QString::number(row + 1)) << folder;
      const QString type = model->Text(row, 3);
      ++counted[type];
      // Only the three known types have a colour to check; every type is still counted.
      if (colours.count(type) != 0) {
        EXPECT_EQ(model->index(row, 4).data(Qt::BackgroundRole).value<QColor>(), colours.at(type)) << folder << row;
      }
    }
    EXPECT_EQ(Counters(*form),
              (std::vector<std::string>{std::to_string(counted["Info"]), std::to_string(counted["Warning"]),
                                        std::to_string(counted["Error"])}))
        << folder;
    for (const char* name : {"any.xml", "any.csv", "any.txt", "any.html", "any.pdf"}) {
      const std::string target = File(name);
      // Removed first, so the file found afterwards shows this save wrote it.
      fs::remove(target);
      test::TDialogAnswerer answerer(target, [](const QString&) { return QMessageBox::Yes; });
      form->SaveReport();
      EXPECT_GT(fs::exists(target) ? fs::file_size(target) : 0, 0u) << folder << " " << name;
    }
    EXPECT_TRUE(FPrompt.Texts().empty()) << folder;
  }
}

class TValidationCommandTest : public TWindowFixture {
 protected:
  void BeforeShow(TVelarinForm& Window) override {
    Window.SetValidationModulesFolder(QString::fromStdString(kModules));
  }
};

// The Validation command asks for a file when none is open; with one open it shows the form in a
// bottom dock, starts from the stored mask, and keeps the mask from the form when closed by its
// button, by the dock or by the window.
TEST_F(TValidationCommandTest, OpensTheWindowOnTheOpenFileAndKeepsTheMask) {
  TFakeHalvern fake;
  ASSERT_TRUE(fake.Loaded());
  fake.Configure();
  const std::string stream = test::X264Stream("validation_window.264", "--keyint 10", 10);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
  // A stored mask of 0 is set before the window starts, so the module begins unchecked.
  QSettings(QStringLiteral("Torvane"), QStringLiteral("Carnoval")).setValue("LastUsedModules", 0u);
  TVelarinForm& window = Start();
  window.Action(QStringLiteral("Validation1"))->trigger();
  EXPECT_EQ(Prompt.Texts(), std::vector<std::string>{"There is no file loaded."});
  EXPECT_EQ(window.ValidationForm(), nullptr);
  ASSERT_TRUE(window.OpenFile(QString::fromStdString(stream), TOpenSource::Menu));
  window.Action(QStringLiteral("Validation1"))->trigger();
  // A dock of the main window, not a window over it: the list stays usable.
  TMediaValidationForm* form = window.ValidationForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isWindow());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(window.ValidationDock()->widget(), form);
  EXPECT_EQ(window.dockWidgetArea(window.ValidationDock()), Qt::BottomDockWidgetArea);
  EXPECT_EQ(form->windowTitle().toStdString(), "Media Validation - " + stream + " [Halvern]");
  EXPECT_EQ(window.ValidationDock()->windowTitle(), form->windowTitle());
  QListWidgetItem* item = form->ModulesList()->item(0);
  EXPECT_EQ(item->checkState(), Qt::Unchecked) << "the stored mask 0 leaves the module unchecked";
  // Checked by hand, the module sets the mask to 0x200, which the window keeps after the form
  // closes.
  item->setCheckState(Qt::Checked);
  form->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
  EXPECT_FALSE(window.ValidationDock()->isVisible());
  EXPECT_EQ(window.ValidationForm(), nullptr);
  EXPECT_EQ(window.Settings().LastUsedModules, 0x200u);
  // The dock's own close button ends the window the same way.
  window.Action(QStringLiteral("Validation1"))->trigger();
  ASSERT_NE(window.ValidationForm(), nullptr);
  EXPECT_EQ(window.ValidationForm()->ModulesList()->item(0)->checkState(), Qt::Checked);
  window.ValidationDock()->close();
  EXPECT_EQ(window.ValidationForm(), nullptr);
  window.close();
  // The mask reaches the stored settings when the main window closes.
  EXPECT_EQ(QSettings(QStringLiteral("Torvane"), QStringLiteral("Carnoval")).value("LastUsedModules").toUInt(), 0x200u);
}

// The module of the program's own folder, on a stream with one damaged unit
// past the list's first page.
class TValidationDockTest : public TWindowFixture {
 protected:
  void BeforeShow(TVelarinForm& Window) override {
    Window.SetValidationModulesFolder(QString::fromLatin1(VELARIN_PLUGIN_DIR));
  }
};

TEST_F(TValidationDockTest, ADoubleClickedFindingShowsItsUnit) {
  if (!fs::exists(std::string(VELARIN_PLUGIN_DIR) + "Halvern.zebl")) GTEST_SKIP() << "the checker module is not built";
  const std::string clean = test::X264Stream("validation_jump.264", "--keyint 10 --slices 4", 30);
  if (clean.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
  std::string bytes;
  {
    std::ifstream in(clean, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The last unit's forbidden_zero_bit set: an error the checker places there.
  const size_t start = bytes.rfind(std::string("\0\0\1", 3));
  ASSERT_NE(start, std::string::npos);
  // Setting the top bit of the header byte sets forbidden_zero_bit.
  bytes[start + 3] = static_cast<char>(bytes[start + 3] | 0x80);
  // A zero before the three bytes makes it a four-byte start code, and the unit's offset is one
  // byte earlier.
  const int64_t damaged = static_cast<int64_t>(start > 0 && bytes[start - 1] == 0 ? start - 1 : start);
  const std::string stream = File("damaged.264");
  std::ofstream(stream, std::ios::binary) << bytes;
  TVelarinForm& window = Start(stream);
  // The damaged offset lies past the last entry of the list's current page.
  ASSERT_GT(damaged, window.Document().Page().Packs[window.Document().Page().Count - 1].Offset);
  window.Action(QStringLiteral("Validation1"))->trigger();
  TMediaValidationForm* form = window.ValidationForm();
  ASSERT_NE(form, nullptr);
  form->findChild<QPushButton*>(QStringLiteral("btnStartValidation"))->click();
  int finding = -1;
  // The finding's message begins with the damaged unit's offset as FormatOffset writes it; the
  // loop stops at the first such row.
  const QString prefix = QString::fromStdString(FormatOffset(damaged));
  for (int row = 0; row < form->ReportModel()->rowCount() && finding < 0; ++row)
    if (form->ReportModel()->Text(row, kReportColumnMessage).startsWith(prefix)) finding = row;
  ASSERT_GE(finding, 0) << "no finding at " << prefix.toStdString();
  const QModelIndex cell = form->ReportModel()->index(finding, kReportColumnMessage);
  // Scrolled into view first, so visualRect gives a point on screen for the clicks.
  form->ReportView()->scrollTo(cell);
  // As a mouse does it: a click, then the second press of the double-click.
  const QPoint at = form->ReportView()->visualRect(cell).center();
  QTest::mouseClick(form->ReportView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(form->ReportView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  const int32_t row = window.ListView()->SelectedRow();
  ASSERT_GE(row, 0);
  // The double-click selects, in the main window's list, the entry at the damaged unit's offset.
  EXPECT_EQ(window.Document().Page().Packs[row].Offset, damaged);
  EXPECT_TRUE(window.ValidationDock()->isVisible()) << "the window stays open beside the list";
}

}  // namespace
}  // namespace velarin::gui
