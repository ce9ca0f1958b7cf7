#include "fixed_pitch_font.h"

#include <QFontDatabase>

namespace velarin::gui {

QFont FixedPitchFont(int PointSize, int PixelSize) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // A named family that is missing falls back to a proportional font; the
  // style hint makes the fallback fixed-pitch too.
  font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
  font.setFixedPitch(true);
  if (PixelSize > 0)
    font.setPixelSize(PixelSize);
  else
    font.setPointSize(PointSize);
  return font;
}

}  // namespace velarin::gui
