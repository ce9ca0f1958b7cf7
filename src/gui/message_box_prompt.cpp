#include "message_box_prompt.h"

#include <QMessageBox>

namespace velarin::gui {
namespace {

QMessageBox::Icon IconOf(TPromptKind Kind) {
  switch (Kind) {
    case TPromptKind::Error:
      return QMessageBox::Critical;
    case TPromptKind::Warning:
      return QMessageBox::Warning;
    case TPromptKind::Confirmation:
      return QMessageBox::Question;
    case TPromptKind::Information:
      break;
  }
  return QMessageBox::Information;
}

int Run(QWidget* Parent, TPromptKind Kind, const std::string& Text, QMessageBox::StandardButtons Buttons) {
  QMessageBox box(IconOf(Kind), QStringLiteral("Velarin"), QString::fromStdString(Text), Buttons, Parent);
  return box.exec();
}

}  // namespace

void TMessageBoxPrompt::Show(TPromptKind Kind, const std::string& Text) { Run(FParent, Kind, Text, QMessageBox::Ok); }

bool TMessageBoxPrompt::AskYesNo(TPromptKind Kind, const std::string& Text) {
  return Run(FParent, Kind, Text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace velarin::gui
