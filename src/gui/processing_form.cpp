/*
 * Keeps at most one progress window alive through a function-local static pointer, and each free
 * function first checks that pointer, doing nothing while it is null. ShowProcessingForm deletes
 * any previous window and then creates and shows a new one. The message functions append a line or
 * rewrite the last one, then give the event loop a turn at most once a second; this is how a
 * Cancel click reaches FCanceled during a long run. CloseProcessingForm clears the pointer before
 * it deletes the window. Show, add, update, close and the cancel test catch standard exceptions
 * and log them.
 */
#include "processing_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "fixed_pitch_font.h"
#include "log.h"

namespace velarin::gui {
namespace {

// A function-local static is initialised on first use. Returning a reference lets the callers both
// read the pointer and reset it.
TProcessingForm*& Instance() {
  static TProcessingForm* form = nullptr;
  return form;
}

// The window's operations let the GUI breathe at most once a second, so a
// long run stays responsive (Cancel) without spending its time redrawing.
void ProcessMessagesNowAndThen() {
  static QElapsedTimer last;
  // The static timer starts invalid, so the first call always processes events. Later calls within
  // 1000 ms of the last processing return at once: calls at 0, 400 and 1100 ms process events only
  // at 0 and 1100.
  if (last.isValid() && last.elapsed() <= 1000) return;
  last.start();
  QApplication::processEvents();
}

}  // namespace

TProcessingForm::TProcessingForm(QWidget* MainWindow)
    : QWidget(MainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle("Processing...");
  setFixedSize(703, 250);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setReadOnly(true);
  Memo1->setFont(FixedPitchFont(QFont().pointSize()));
  btnCancel = new QPushButton("Cancel", this);
  // The click only sets the flag. A running operation sees it through IsProcessingCanceled once
  // the event loop has had a turn.
  connect(btnCancel, &QPushButton::clicked, this, [this] { FCanceled = true; });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1);
  layout->addLayout(buttons);
  // Centres the fixed-size window over the main window; without a main window the window keeps its
  // default position.
  if (MainWindow != nullptr) move(MainWindow->geometry().center() - rect().center());
}

void ShowProcessingForm(QWidget* MainWindow) {
  try {
    // Deleting the old window first keeps one window at a time, and FCanceled starts false for
    // each new window.
    CloseProcessingForm();
    Instance() = new TProcessingForm(MainWindow);
    Instance()->show();
  } catch (const std::exception&) {
    Log("Error in ShowProcessingForm call...");
  }
}

void AddMessageToProcessingForm(const QString& Text) {
  try {
    if (Instance() == nullptr) return;
    Instance()->Memo1->appendPlainText(Text);
    ProcessMessagesNowAndThen();
  } catch (const std::exception&) {
    Log("Error in AddMessageToProcessingForm call...");
  }
}

void UpdateLastMessageToProcessingForm(const QString& Text) {
  try {
    if (Instance() == nullptr) return;
    QTextDocument* lines = Instance()->Memo1->document();
    if (lines->isEmpty()) return;
    // Selects the last block from its start to its end and replaces it, so the last line is
    // rewritten in place. An empty document has no line to rewrite.
    QTextCursor cursor(lines->lastBlock());
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(Text);
    ProcessMessagesNowAndThen();
  } catch (const std::exception&) {
    Log("Error in UpdateLastMessageToProcessingForm call...");
  }
}

void CloseProcessingForm() {
  try {
    TProcessingForm* form = Instance();
    // The pointer is cleared before hide and delete, so anything reached through events during
    // teardown finds no window.
    Instance() = nullptr;
    if (form == nullptr) return;
    form->hide();
    delete form;
  } catch (const std::exception&) {
    Log("Error in CloseProcessingForm call...");
  }
}

bool IsProcessingCanceled() {
  try {
    // Without a window the answer is false, so a canceled flag ends with its window.
    return Instance() != nullptr && Instance()->FCanceled;
  } catch (const std::exception&) {
    Log("Error in ClearProcessingForm call...");
    return false;
  }
}

TProcessingForm* ProcessingForm() { return Instance(); }

void TProcessingFormProgress::Linger(int Milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(Milliseconds, &loop, &QEventLoop::quit);
  // Timers and repaints still run during the wait, but user input is not processed, so a click
  // cannot act during the pause.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace velarin::gui
