/*
 * Implements the tool commands' host on top of Qt: dialogs, the wait cursor, event processing, the
 * locale's decimal separator, the progress window and the document switch. Each Run...Command
 * function builds a host on the stack and passes it to the core runner for that one command, so
 * the host and its progress adapter last only for that run. The Closing callback, given to the
 * remove and extract commands, silences prompts and skips opening generated files once it answers
 * true.
 */
#include "stream_tools.h"

#include <QApplication>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <filesystem>

#include "document/velarin_document.h"
#include "hex_edit_form.h"
#include "processing_form.h"

namespace velarin::gui {

namespace {

// The prompt of a run that the closing window canceled: nothing is shown.
class TSilentPrompt : public TPrompt {
 public:
  // Shows nothing and answers no to every question, so a run cannot wait on a dialog while the
  // window is closing.
  void Show(TPromptKind, const std::string&) override {}
  bool AskYesNo(TPromptKind, const std::string&) override { return false; }
};

}  // namespace

TWindowToolHost::TWindowToolHost(QWidget* MainWindow, TPrompt& Prompt, TDocumentSwitch Switch,
                                 std::function<bool()> Closing)
    : FMainWindow(MainWindow), FPrompt(Prompt), FSwitch(std::move(Switch)), FClosing(std::move(Closing)) {}

TPrompt& TWindowToolHost::Prompt() {
  static TSilentPrompt silent;
  // The choice is made on each call, so a close that starts in the middle of a run silences the
  // prompts from then on.
  return Closing() ? silent : FPrompt;
}

bool TWindowToolHost::AskOkCancel(const std::string& Text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Velarin"), QString::fromStdString(Text),
                  QMessageBox::Ok | QMessageBox::Cancel, FMainWindow);
  // Only Ok returns true; any other way of closing the box counts as a refusal.
  return box.exec() == QMessageBox::Ok;
}

bool TWindowToolHost::ChooseOutputFile(std::string& FileName) {
  // The command asks its own replace question.
  const QString chosen = QFileDialog::getSaveFileName(FMainWindow, QString(), QString::fromStdString(FileName),
                                                      "All Files (*)", nullptr, QFileDialog::DontConfirmOverwrite);
  // An empty name means the dialog was canceled; FileName then stays as it was passed.
  if (chosen.isEmpty()) return false;
  FileName = chosen.toStdString();
  return true;
}

TProgressWindow& TWindowToolHost::Progress() {
  // Created on first use and reused after that, so the whole run shares one adapter that carries
  // the Closing test.
  if (!FProgress) FProgress = std::make_unique<TProcessingFormProgress>(FMainWindow, FClosing);
  return *FProgress;
}

void TWindowToolHost::SetBusy(bool Busy) {
  // Qt stacks override cursors, so each SetBusy(true) needs its own SetBusy(false).
  if (Busy)
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QApplication::restoreOverrideCursor();
}

void TWindowToolHost::ProcessMessages() { QApplication::processEvents(); }

char TWindowToolHost::DecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  // Only a single ASCII character fits in a char. A comma is kept, while a longer or non-ASCII
  // decimal point falls back to '.'.
  return point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode()) : '.';
}

void TWindowToolHost::OpenGeneratedFile(const std::string& FileName) {
  // While the window is closing, no generated file is opened into it.
  if (Closing()) return;
  velarin::OpenGeneratedFile(FPrompt, FileName, FSwitch);
}

bool TWindowToolHost::EditFile(TReadWriteFile& File, const std::string& AdditionalCaption, int64_t Offset,
                               int64_t Size) {
  return gui::EditFile(FMainWindow, FPrompt, &File, AdditionalCaption, Offset, Size);
}

void TWindowToolHost::ReloadDocument() { velarin::ReloadDocument(FSwitch); }

bool RunRemoveNALTypeCommand(QWidget* MainWindow, const TVelarinDocument& Document, int NALUnitType, TPrompt& Prompt,
                             const TDocumentSwitch& Switch, const std::function<bool()>& Closing) {
  const TRemoveCommand* command = FindRemoveCommand(NALUnitType);
  // A NAL unit type that has no remove command runs nothing and returns false.
  if (command == nullptr) return false;
  TWindowToolHost host(MainWindow, Prompt, Switch, Closing);
  return RunRemoveCommand(*command, Document, host);
}

bool RunExtractSelectedAUCommand(QWidget* MainWindow, const TVelarinDocument& Document, const TNALPack* Selected,
                                 TPrompt& Prompt, const TDocumentSwitch& Switch, const std::function<bool()>& Closing) {
  TWindowToolHost host(MainWindow, Prompt, Switch, Closing);
  return RunExtractSelectedAU(Document, Selected, host);
}

bool RunSaveEditedCopyCommand(QWidget* MainWindow, const TVelarinDocument& Document, const std::string& Work,
                              TPrompt& Prompt, const TDocumentSwitch& Switch) {
  TWindowToolHost host(MainWindow, Prompt, Switch);
  return RunSaveEditedCopy(Document, Work, host);
}

bool RunHexEditSelectedAUCommand(QWidget* MainWindow, const TVelarinDocument& Document, const TNALPack* Selected,
                                 TPrompt& Prompt, const TDocumentSwitch& Switch) {
  TWindowToolHost host(MainWindow, Prompt, Switch);
  return RunHexEditSelectedAU(Document, Selected, host);
}

}  // namespace velarin::gui
