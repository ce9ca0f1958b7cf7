// The About box: the program's version and the versions of the Qt and FFmpeg
// libraries it runs with, with their licences.
#pragma once

#include <QString>

class QWidget;

namespace velarin::gui {

// The box's text (rich text), versions read at run time.
QString AboutText();
void ShowAboutBox(QWidget* Parent);

}  // namespace velarin::gui
