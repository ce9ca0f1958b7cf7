#include "graphs/graph_settings.h"

namespace velarin {

int32_t GraphShowingValue(bool Visible, int32_t ListType) {
  if (!Visible) return 0;
  return ListType >= 0 && ListType < kGraphKinds ? ListType + 1 : 1;
}

std::optional<int32_t> GraphListTypeToOpen(int64_t Showing) {
  if (Showing >= 1 && Showing <= kGraphKinds) return static_cast<int32_t>(Showing - 1);
  return std::nullopt;
}

}  // namespace velarin
