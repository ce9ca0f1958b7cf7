#include "syntax/pan_scan_rect.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_pan_scan_rect(TBitStream4& Reader, Tpan_scan_rect& Record) {
  Record.pan_scan_rect_id = Reader.Read_ue();
  Record.pan_scan_rect_cancel_flag = Reader.Read1BitDW();
  if (Record.pan_scan_rect_cancel_flag) return;
  Record.pan_scan_cnt_minus1 = Reader.Read_ue();
  if (Record.pan_scan_cnt_minus1 >= kMaxPanScanRects) {
    LogSeiCountOutOfBounds("pan_scan_rect", "pan_scan_cnt_minus1");
    return;
  }
  for (uint32_t i = 0; i <= Record.pan_scan_cnt_minus1; ++i) {
    Record.pan_scan_rect_left_offset[i] = Reader.Read_se();
    Record.pan_scan_rect_right_offset[i] = Reader.Read_se();
    Record.pan_scan_rect_top_offset[i] = Reader.Read_se();
    Record.pan_scan_rect_bottom_offset[i] = Reader.Read_se();
  }
  Record.pan_scan_rect_repetition_period = Reader.Read_ue();
}

void Update_TreeView_pan_scan_rect(TSyntaxTree& Tree, TNodeId Parent, const Tpan_scan_rect& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("pan_scan_rect_id", Record.pan_scan_rect_id, kVariableBits);
  const TNodeId cancel = P.Element("pan_scan_rect_cancel_flag", Record.pan_scan_rect_cancel_flag, 1);
  if (Record.pan_scan_rect_cancel_flag) return;
  TTreeWriter C = P.Under(cancel);
  C.Element("pan_scan_cnt_minus1", Record.pan_scan_cnt_minus1, kVariableBits);
  if (Record.pan_scan_cnt_minus1 >= kMaxPanScanRects) {
    C.Node("...");
    return;
  }
  for (uint32_t i = 0; i <= Record.pan_scan_cnt_minus1; ++i) {
    C.Signed(IndexedName("pan_scan_rect_left_offset", i), Record.pan_scan_rect_left_offset[i]);
    C.Signed(IndexedName("pan_scan_rect_right_offset", i), Record.pan_scan_rect_right_offset[i]);
    C.Signed(IndexedName("pan_scan_rect_top_offset", i), Record.pan_scan_rect_top_offset[i]);
    C.Signed(IndexedName("pan_scan_rect_bottom_offset", i), Record.pan_scan_rect_bottom_offset[i]);
  }
  C.Element("pan_scan_rect_repetition_period", Record.pan_scan_rect_repetition_period, kVariableBits);
}

}  // namespace velarin
