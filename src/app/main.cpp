// The viewer: one main window; the first argument names a file to open.
#include <QApplication>

#include "message_box_prompt.h"
#include "velarin_form.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velarin"));
  QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
  velarin::gui::TMessageBoxPrompt prompt;
  velarin::gui::TVelarinForm form(prompt);
  prompt.SetParent(&form);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) form.SetCommandLineFile(arguments.at(1));
  form.show();
  return QApplication::exec();
}
