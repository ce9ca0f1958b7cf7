// The window's message boxes, as the user sees them: the whole title in the
// title bar beside the frame's icon and buttons, however short the text.
#include "message_box_prompt.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>

namespace velarin::gui {
namespace {

TEST(MessageBoxPrompt, ShortTextsKeepTheTitleWhole) {
  // The window frame's icon and three buttons, squares of the title bar's height.
  constexpr int kFrameSquares = 4;
  for (const char* text : {"Not found", "No file loaded.", "OK"}) {
    SCOPED_TRACE(text);
    int width = 0, needed = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
      needed = title.horizontalAdvance(box->windowTitle()) +
               kFrameSquares * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
      width = box->width();
      box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    TMessageBoxPrompt prompt;
    prompt.Show(TPromptKind::Information, text);
    ASSERT_GT(needed, 0) << "the box never came up";
    EXPECT_GE(width, needed);
  }
}

}  // namespace
}  // namespace velarin::gui
