// Answers each modal dialog of a GUI test as it comes up: the save dialog with
// a file name, message boxes with the button the script names for their text,
// and any other dialog through a handler of the test. Header only: the GUI
// tests link Qt, the rest of the test support does not.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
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

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      ++SaveDialogs;
      dialog->selectFile(QString::fromStdString(FSaveAs));
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      Asked.push_back(box->text().toStdString());
      box->button(FAnswer(box->text()))->click();
    } else if (auto* other = qobject_cast<QDialog*>(modal); other != nullptr && FOtherDialog) {
      ++OtherDialogs;
      FOtherDialog(other);
    }
  }
  QTimer FTimer;
  std::string FSaveAs;
  std::function<QMessageBox::StandardButton(const QString&)> FAnswer;
  std::function<void(QDialog*)> FOtherDialog;
};

}  // namespace velarin::test
