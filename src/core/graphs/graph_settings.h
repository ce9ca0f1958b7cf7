// The graph window's entry in the settings: "FrameInspectorShowing" holds 0
// when it is hidden, 1 for the frame graph and 2 for the GOP graph.
#pragma once

#include <cstdint>
#include <optional>

namespace velarin {

// Visible: the window shows; ListType: 0 frames, 1 GOPs.
int32_t GraphShowingValue(bool Visible, int32_t ListType);
// The graph to open at start-up for a stored value (0 frames, 1 GOPs); none
// for 0 and any other value.
std::optional<int32_t> GraphListTypeToOpen(int64_t Showing);

}  // namespace velarin
