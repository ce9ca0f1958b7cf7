// The one fixed-pitch font of the window's text views (syntax tree, hex view,
// progress memo, byte editor), whatever fonts the machine has installed.
#pragma once

#include <QFont>

namespace velarin::gui {

// A fixed-pitch font of PointSize points (or PixelSize pixels when PointSize
// is 0): the platform's fixed font, asked for with a monospace style hint so
// that a machine without the preferred family still gets a fixed-pitch one.
QFont FixedPitchFont(int PointSize, int PixelSize = 0);

}  // namespace velarin::gui
