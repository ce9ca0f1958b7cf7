#include "message_box_prompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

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

// Window frames put an icon and three buttons beside the title.
constexpr int kTitleBarSquares = 4;

// A short text ("Not found") makes a box narrower than its title bar needs,
// and the frame then cuts the title: the box keeps room for the whole title.
void KeepTitleWhole(QMessageBox& Box) {
  auto* grid = qobject_cast<QGridLayout*>(Box.layout());
  if (grid == nullptr) return;
  const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
  const int width = title.horizontalAdvance(Box.windowTitle()) +
                    kTitleBarSquares * Box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &Box);
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

int Run(QWidget* Parent, TPromptKind Kind, const std::string& Text, QMessageBox::StandardButtons Buttons) {
  QMessageBox box(IconOf(Kind), QStringLiteral("Velarin"), QString::fromStdString(Text), Buttons, Parent);
  KeepTitleWhole(box);
  return box.exec();
}

}  // namespace

void TMessageBoxPrompt::Show(TPromptKind Kind, const std::string& Text) { Run(FParent, Kind, Text, QMessageBox::Ok); }

bool TMessageBoxPrompt::AskYesNo(TPromptKind Kind, const std::string& Text) {
  return Run(FParent, Kind, Text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace velarin::gui
