#include "document/window_placement.h"

#include <algorithm>

namespace velarin {
namespace {

constexpr double kMinListShare = 0.2;
constexpr double kMaxListShare = 0.65;

}  // namespace

TWindowRect FirstStartPlacement(const TWindowRect& Available, int32_t DefaultWidth, int32_t DefaultHeight) {
  TWindowRect window;
  // Four fifths of the area but not less than the default size, so that a
  // large screen shows the tree's texts whole; where that does not fit,
  // nine tenths of the area, so that a small or scaled screen keeps a margin.
  const auto fitted = [](int32_t Default, int32_t Space) {
    const int32_t preferred = std::max(Default, Space * 4 / 5);
    return std::max(preferred <= Space ? preferred : Space * 9 / 10, 1);
  };
  window.Width = fitted(DefaultWidth, Available.Width);
  window.Height = fitted(DefaultHeight, Available.Height);
  window.Left = Available.Left + (Available.Width - window.Width) / 2;
  window.Top = Available.Top + (Available.Height - window.Height) / 2;
  return window;
}

TWindowRect FitOnScreen(const TWindowRect& Window, const TWindowRect& Available) {
  TWindowRect fitted = Window;
  fitted.Width = std::clamp<int32_t>(Window.Width, 1, std::max(Available.Width, 1));
  fitted.Height = std::clamp<int32_t>(Window.Height, 1, std::max(Available.Height, 1));
  fitted.Left = std::clamp<int32_t>(Window.Left, Available.Left, Available.Left + Available.Width - fitted.Width);
  fitted.Top = std::clamp<int32_t>(Window.Top, Available.Top, Available.Top + Available.Height - fitted.Height);
  return fitted;
}

double ListPaneShare(int32_t StoredWidth, int32_t WindowWidth) {
  if (WindowWidth <= 0) return kMaxListShare;
  return std::clamp(static_cast<double>(StoredWidth) / WindowWidth, kMinListShare, kMaxListShare);
}

}  // namespace velarin
