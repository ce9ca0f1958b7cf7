// The texts the two "Copy" commands put on the clipboard.
#pragma once

#include <string>

#include "document/nal_page.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// One line per row of the page: every column's text followed by ", ", then "\r\n".
std::string PageClipboardText(const TNALPage& Page);
// Every node's text in tree order, collapsed ones too, indented by two blanks
// a level as the tree nests it, each followed by "\r\n".
std::string TreeClipboardText(const TSyntaxTree& Tree);

}  // namespace velarin
