// Where the main window opens: on a first start a size that fits the screen's
// available area, later the stored place pulled back onto a screen when it no
// longer fits one (a screen removed, a smaller resolution, a larger scale).
#pragma once

#include <cstdint>

namespace velarin {

struct TWindowRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TWindowRect&) const = default;
};

// Four fifths of the available area, not less than the window's default size
// (the size its columns and panes are laid out for); nine tenths of the area
// where that does not fit. Centred on the area.
TWindowRect FirstStartPlacement(const TWindowRect& Available, int32_t DefaultWidth, int32_t DefaultHeight);
// Window shrunk to fit Available and moved inside it; unchanged when it fits.
TWindowRect FitOnScreen(const TWindowRect& Window, const TWindowRect& Available);
// The list pane's share of the window width for a stored pane width: never so
// wide that the syntax tree is squeezed out, never so narrow the list vanishes.
double ListPaneShare(int32_t StoredWidth, int32_t WindowWidth);

}  // namespace velarin
