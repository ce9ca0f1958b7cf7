// The small modeless progress window of long tool runs: a read-only list of
// lines and a Cancel button. One instance at a time, reached through the
// functions below, which all do nothing while no window exists.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "tools/tool_commands.h"

class QPlainTextEdit;
class QPushButton;

namespace velarin::gui {

class TProcessingForm : public QWidget {
  Q_OBJECT
 public:
  explicit TProcessingForm(QWidget* MainWindow);

  QPlainTextEdit* Memo1;
  QPushButton* btnCancel;
  bool FCanceled = false;
};

void ShowProcessingForm(QWidget* MainWindow);
void AddMessageToProcessingForm(const QString& Text);
void UpdateLastMessageToProcessingForm(const QString& Text);
void CloseProcessingForm();
bool IsProcessingCanceled();
// The window while it exists, else null.
TProcessingForm* ProcessingForm();

// The progress window as the tool commands see it.
class TProcessingFormProgress : public TProgressWindow {
 public:
  // Closing: a run is also canceled once it answers true (the window closes).
  explicit TProcessingFormProgress(QWidget* MainWindow, std::function<bool()> Closing = {})
      : FMainWindow(MainWindow), FClosing(std::move(Closing)) {}
  void Show() override { ShowProcessingForm(FMainWindow); }
  void AddMessage(const std::string& Text) override { AddMessageToProcessingForm(QString::fromStdString(Text)); }
  void UpdateLastMessage(const std::string& Text) override {
    UpdateLastMessageToProcessingForm(QString::fromStdString(Text));
  }
  void Close() override { CloseProcessingForm(); }
  bool IsCanceled() override { return IsProcessingCanceled() || (FClosing && FClosing()); }
  void Linger(int Milliseconds) override;

 private:
  QWidget* FMainWindow;
  std::function<bool()> FClosing;
};

}  // namespace velarin::gui
