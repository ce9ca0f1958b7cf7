// Answers each modal dialog of a GUI test as it comes up: the save dialog with
// a file name, message boxes with the button the script names for their text,
// and any other dialog through a handler of the test. Header only: the GUI
// tests link Qt, the rest of the test support does not.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace velarin::test {

class TDialogAnswerer {
 public:
  TDialogAnswerer(std::string SaveAs, std::function<QMessageBox::StandardButton(const QString&)> Answer,
                  std::function<void(QDialog*)> OtherDialog = nullptr)
      : FSaveAs(std::move(SaveAs)), FAnswer(std::move(Answer)), FOtherDialog(std::move(OtherDialog)) {
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start(10);
  }
  std::vector<std::string> Asked;
  int SaveDialogs = 0;
  int OtherDialogs = 0;
  // What the last save dialog offered before it was answered: its filters and the name it proposed.
  QStringList Filters;
  QString Proposed;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      // A dialog leaves the name field as it is while the field has the
      // focus, which it gets when its window becomes active, sooner or later:
      // the field gives up the focus before the name is chosen, the name is
      // chosen again until the dialog shows it, and the dialog is accepted
      // only when it still shows it at that moment.
      if (FAccepting) return;
      if (dialog != FSeen) {
        FSeen = dialog;
        Filters = dialog->nameFilters();
        Proposed = dialog->selectedFiles().value(0);
      }
      if (!Shows(*dialog)) {
        if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
        dialog->selectFile(QString::fromStdString(FSaveAs));
        return;
      }
      FAccepting = true;
      QMetaObject::invokeMethod(
          dialog,
          [this, dialog] {
            FAccepting = false;
            if (!Shows(*dialog)) return;
            ++SaveDialogs;
            static_cast<QDialog*>(dialog)->accept();  // public there, protected in QFileDialog
          },
          Qt::QueuedConnection);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      Asked.push_back(box->text().toStdString());
      box->button(FAnswer(box->text()))->click();
    } else if (auto* other = qobject_cast<QDialog*>(modal); other != nullptr && FOtherDialog) {
      ++OtherDialogs;
      FOtherDialog(other);
    }
  }
  bool Shows(const QFileDialog& Dialog) const {
    const QStringList selected = Dialog.selectedFiles();
    return !selected.isEmpty() && QFileInfo(selected.first()).absoluteFilePath() ==
                                      QFileInfo(QString::fromStdString(FSaveAs)).absoluteFilePath();
  }
  QTimer FTimer;
  bool FAccepting = false;
  QPointer<QFileDialog> FSeen;  // null again once that dialog is gone
  std::string FSaveAs;
  std::function<QMessageBox::StandardButton(const QString&)> FAnswer;
  std::function<void(QDialog*)> FOtherDialog;
};

}  // namespace velarin::test
