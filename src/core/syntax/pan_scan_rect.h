// pan_scan_rect( ) SEI (payloadType 2): up to three display rectangles.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// pan_scan_cnt_minus1 is 0..2.
constexpr uint32_t kMaxPanScanRects = 3;

struct Tpan_scan_rect {
  uint32_t pan_scan_rect_id;
  uint32_t pan_scan_rect_cancel_flag;
  uint32_t pan_scan_cnt_minus1;
  int32_t pan_scan_rect_left_offset[kMaxPanScanRects];
  int32_t pan_scan_rect_right_offset[kMaxPanScanRects];
  int32_t pan_scan_rect_top_offset[kMaxPanScanRects];
  int32_t pan_scan_rect_bottom_offset[kMaxPanScanRects];
  uint32_t pan_scan_rect_repetition_period;
};

// More rectangles than the record holds stop the payload after the count.
void Parse_pan_scan_rect(TBitStream4& Reader, Tpan_scan_rect& Record);
void Update_TreeView_pan_scan_rect(TSyntaxTree& Tree, TNodeId Parent, const Tpan_scan_rect& Record);

}  // namespace velarin
