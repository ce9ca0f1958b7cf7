// The graph window's entry in the settings: "FrameInspectorShowing" holds 0
// when it is hidden, 1 for the frame graph, 2 for the GOP graph, 3 for the
// bitrate graph, 4 for the CPB buffer graph and 5 for the QP graph.
#pragma once

#include <cstdint>
#include <optional>

namespace velarin {

// The graphs the window draws: list types 0 (frames) to 4 (QP).
constexpr int32_t kGraphKinds = 5;

// Visible: the window shows; ListType: 0 frames, 1 GOPs, 2 bitrate, 3 CPB, 4 QP.
int32_t GraphShowingValue(bool Visible, int32_t ListType);
// The graph to open at start-up for a stored value (its list type); none
// for 0 and any other value.
std::optional<int32_t> GraphListTypeToOpen(int64_t Showing);

}  // namespace velarin
