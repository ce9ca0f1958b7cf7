// The graph window's values in the settings: its position and size, and
// which graph shows ("FrameInspectorShowing": 0 none, 1 frames, 2 GOPs).
#pragma once

#include <QSettings>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace velarin::gui {

struct TGraphWindowSettings {
  std::optional<int> Top, Left, Height, Width;
  std::optional<int64_t> Showing;
};

// Each value on its own: a missing one, or one that is not a number, stays unset.
TGraphWindowSettings ReadGraphWindowSettings(const QSettings& Settings);
// Moves and sizes Window by the values that were set.
void ApplyGraphWindowGeometry(QWidget& Window, const TGraphWindowSettings& Values);
// Writes top, left, width, height and, last, which graph shows (ListType 0
// frames, 1 GOPs; 0 when Window is hidden).
void WriteGraphWindowSettings(QSettings& Settings, const QWidget& Window, int32_t ListType);

}  // namespace velarin::gui
