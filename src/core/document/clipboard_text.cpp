#include "document/clipboard_text.h"

namespace velarin {

std::string PageClipboardText(const TNALPage& Page) {
  std::string text;
  for (int32_t row = 0; row < Page.Count; ++row) {
    for (int column = 0; column < kNALColumnCount; ++column) {
      text += NALPackColumnText(Page.Packs[row], static_cast<TNALColumn>(column));
      text += ", ";
    }
    text += "\r\n";
  }
  return text;
}

std::string TreeClipboardText(const TSyntaxTree& Tree) { return Tree.ToText("\r\n"); }

}  // namespace velarin
