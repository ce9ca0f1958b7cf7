/*
 * Parses the motion_constrained_slice_group_set SEI, using the active PPS to decide whether
 * slice_group_id is present and how many bits it takes. The parse refuses a set larger than
 * kMaxSliceGroups and returns false. The tree view redoes the same PPS test and bound check, so it
 * must receive the same PPS that the parse used.
 */
#include "syntax/motion_constrained_slice_group_set.h"

#include <bit>

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {

// With a single slice group the ids are absent from the stream.
bool SliceGroupIdsPresent(const Tpic_parameter_set_rbsp& PPS) { return PPS.num_slice_groups_minus1 > 0; }

// Ceil(Log2(num_slice_groups_minus1 + 1)), in 64 bits so that no PPS value wraps.
int SliceGroupIdBits(const Tpic_parameter_set_rbsp& PPS) {
  const uint64_t groups = uint64_t{PPS.num_slice_groups_minus1} + 1;
  // bit_width(groups - 1) equals Ceil(Log2(groups)). For example, 4 groups gives bit_width(3) = 2
  // bits, and 5 groups gives bit_width(4) = 3 bits.
  return static_cast<int>(std::bit_width(groups - 1));
}

}  // namespace

bool Parse_motion_constrained_slice_group_set(TBitStream4& Reader, const Tpic_parameter_set_rbsp& PPS,
                                              Tmotion_constrained_slice_group_set& Record) {
  Record.num_slice_groups_in_set_minus1 = Reader.Read_ue();
  // Indices run from 0 to num_slice_groups_in_set_minus1 inclusive, so a value equal to
  // kMaxSliceGroups would need one slot too many.
  if (Record.num_slice_groups_in_set_minus1 >= kMaxSliceGroups) {
    LogSeiCountOutOfBounds("motion_constrained_slice_group_set", "num_slice_groups_in_set_minus1");
    return false;
  }
  if (SliceGroupIdsPresent(PPS)) {
    const int bits = SliceGroupIdBits(PPS);
    for (uint32_t i = 0; i <= Record.num_slice_groups_in_set_minus1; ++i)
      Record.slice_group_id[i] = Reader.ReadUpTo32BitsDW(bits);
  }
  Record.exact_sample_value_match_flag = Reader.Read1BitDW();
  Record.pan_scan_rect_flag = Reader.Read1BitDW();
  // When the flag is 0, pan_scan_rect_id keeps whatever value it had before.
  if (Record.pan_scan_rect_flag) Record.pan_scan_rect_id = Reader.Read_ue();
  return true;
}

void Update_TreeView_motion_constrained_slice_group_set(TSyntaxTree& Tree, TNodeId Parent,
                                                        const Tpic_parameter_set_rbsp& PPS,
                                                        const Tmotion_constrained_slice_group_set& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("num_slice_groups_in_set_minus1", Record.num_slice_groups_in_set_minus1, kVariableBits);
  // The bound test repeats the parse's refusal, so a refused record is never indexed past
  // slice_group_id.
  if (SliceGroupIdsPresent(PPS) && Record.num_slice_groups_in_set_minus1 < kMaxSliceGroups)
    for (uint32_t i = 0; i <= Record.num_slice_groups_in_set_minus1; ++i)
      P.Element(IndexedName("slice_group_id", i), Record.slice_group_id[i], kVariableBits);
  P.Flag("exact_sample_value_match_flag", Record.exact_sample_value_match_flag);
  const TNodeId pan_scan = P.Flag("pan_scan_rect_flag", Record.pan_scan_rect_flag);
  // The id is placed under the flag's node, not beside it.
  if (Record.pan_scan_rect_flag) P.Under(pan_scan).Element("pan_scan_rect_id", Record.pan_scan_rect_id, kVariableBits);
}

}  // namespace velarin
