/*
 * Reads the post-filter hint's sizes and type, then a coefficient grid for each of three
 * components, and shows them back in the same order. Sizes over 15 would overrun the fixed grid.
 * Parse therefore logs the oversized dimension and stops before the coefficients and the extension
 * flag. The presenter checks the same condition through FitsRecord and writes "..." in their
 * place.
 */
#include "syntax/post_filter_hint.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {
bool FitsRecord(const Tpost_filter_hint& R) {
  return R.filter_hint_size_y <= kMaxFilterHintSize && R.filter_hint_size_x <= kMaxFilterHintSize;
}
}  // namespace

void Parse_post_filter_hint(TBitStream4& Reader, Tpost_filter_hint& Record) {
  Record.filter_hint_size_y = Reader.Read_ue();
  Record.filter_hint_size_x = Reader.Read_ue();
  Record.filter_hint_type = Reader.Read2BitsDW();
  if (!FitsRecord(Record)) {
    // Names filter_hint_size_y when it is the dimension too large, otherwise filter_hint_size_x.
    LogSeiCountOutOfBounds("post_filter_hint", Record.filter_hint_size_y > kMaxFilterHintSize ? "filter_hint_size_y"
                                                                                              : "filter_hint_size_x");
    return;
  }
  // The component index is outermost, then rows, then columns, each read as se(v). For example, a
  // 2 x 3 size reads 3 * 2 * 3 = 18 coefficients.
  for (uint32_t c = 0; c < kPostFilterComponents; ++c)
    for (uint32_t cy = 0; cy < Record.filter_hint_size_y; ++cy)
      for (uint32_t cx = 0; cx < Record.filter_hint_size_x; ++cx) Record.filter_hint[c][cy][cx] = Reader.Read_se();
  Record.additional_extension_flag = Reader.Read1BitDW();
}

void Update_TreeView_post_filter_hint(TSyntaxTree& Tree, TNodeId Parent, const Tpost_filter_hint& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("filter_hint_size_y", Record.filter_hint_size_y, kVariableBits);
  P.Element("filter_hint_size_x", Record.filter_hint_size_x, kVariableBits);
  P.Element("filter_hint_type", Record.filter_hint_type, 2);
  if (!FitsRecord(Record)) {
    P.Node("...");
    return;
  }
  for (uint32_t c = 0; c < kPostFilterComponents; ++c)
    for (uint32_t cy = 0; cy < Record.filter_hint_size_y; ++cy)
      for (uint32_t cx = 0; cx < Record.filter_hint_size_x; ++cx)
        P.Signed(IndexedName(IndexedName(IndexedName("filter_hint", c), cy), cx), Record.filter_hint[c][cy][cx]);
  P.Element("additional_extension_flag", Record.additional_extension_flag, 1);
}

}  // namespace velarin
