/*
 * Parses a picture parameter set into a zeroed record and renders that record as a tree, with both
 * paths walking the elements in the same order. Parsing reads the fixed fields, then the
 * slice-group map for the map type, then the optional tail only when the reader reports more RBSP
 * data. A slice-group count or map-unit count too large for the record's arrays stops the parse
 * with false; any exception thrown by a read also returns false. The presenter checks the same two
 * limits and writes "..." where the parse stopped, and IsCut gives callers the same test. Both
 * paths take the SPS's chroma_format_idc so they agree on how many scaling lists there are.
 */
#include "syntax/pic_parameter_set_rbsp.h"

#include <string>

#include "log.h"
#include "syntax/name_table.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {
constexpr int kPpsWidth = 46;

constexpr TNameRange kWeightedBipredNames[] = {
    {0, 0, "Default"},
    {1, 1, "Explicit"},
    {2, 2, "Implicit"},
};

// Six 4x4 lists are always present. A set transform_8x8_mode_flag adds 8x8 lists: 6 of them for
// chroma_format_idc 3, otherwise 2. For example, idc 1 with the flag gives 8 and idc 3 with the
// flag gives 12. Indices 0..5 are the 16-coefficient lists and higher indices are the
// 64-coefficient ones, which is the i <= 5 test used below.
int PicScalingListCount(uint32_t chroma_format_idc, uint32_t transform_8x8_mode_flag) {
  return 6 + (chroma_format_idc == 3 ? 6 : 2) * static_cast<int>(transform_8x8_mode_flag != 0);
}

// Ceil(Log2(num_slice_groups_minus1 + 1)): 0 bits for one group.
int SliceGroupIdBits(uint32_t num_slice_groups_minus1) {
  // For example, num_slice_groups_minus1 4 means 5 groups. The loop passes 1 < 5, 2 < 5 and 4 < 5,
  // then stops at 8, so it returns 3 bits. The 64-bit shift keeps the comparison from wrapping
  // even at the largest input.
  int bits = 0;
  while ((uint64_t{1} << bits) < uint64_t{num_slice_groups_minus1} + 1) ++bits;
  return bits;
}

// run_length_minus1 is written at indices 0..num_slice_groups_minus1 and holds kMaxSliceGroups
// entries, so a value of 8 or more cannot be stored.
bool SliceGroupsCut(const Tpic_parameter_set_rbsp& Record) { return Record.num_slice_groups_minus1 >= kMaxSliceGroups; }

// Only map type 6 reads slice_group_id, pic_size_in_map_units_minus1 + 1 times, into an array of
// kMaxSliceGroupIds. The map type is read only when there is more than one group, hence the first
// test.
bool SliceGroupIdsCut(const Tpic_parameter_set_rbsp& Record) {
  return Record.num_slice_groups_minus1 > 0 && Record.slice_group_map_type == 6 &&
         Record.pic_size_in_map_units_minus1 >= kMaxSliceGroupIds;
}

// The elements in tree order. A list cut by the parse ends with "..." and
// nothing after it, because nothing after it was read.
void AddElements(TTreeWriter pps, uint32_t chroma_format_idc, const Tpic_parameter_set_rbsp& Record) {
  pps.Element("pic_parameter_set_id", Record.pic_parameter_set_id, kVariableBits);
  pps.Element("seq_parameter_set_id", Record.seq_parameter_set_id, kVariableBits);
  pps.Flag("entropy_coding_mode_flag", Record.entropy_coding_mode_flag);
  pps.Flag("bottom_field_pic_order_in_frame_present_flag", Record.bottom_field_pic_order_in_frame_present_flag);
  pps.Element("num_slice_groups_minus1", Record.num_slice_groups_minus1, kVariableBits);
  // This matches the early return in the parse: nothing after num_slice_groups_minus1 was read, so
  // no further fields are shown.
  if (SliceGroupsCut(Record)) {
    pps.Node("...");
    return;
  }
  if (Record.num_slice_groups_minus1 > 0) {
    pps.Element("slice_group_map_type", Record.slice_group_map_type, kVariableBits);
    // Map type 1 and any type above 6 carry no extra elements, so they go straight on to the
    // reference counts, just as in the parse.
    switch (Record.slice_group_map_type) {
      case 0:
        for (uint32_t i = 0; i <= Record.num_slice_groups_minus1; ++i)
          pps.Element(IndexedName("run_length_minus1", i), Record.run_length_minus1[i], kVariableBits);
        break;
      case 2:
        // This loop uses < rather than <=, so there is one fewer top_left/bottom_right pair than
        // there are run lengths for type 0.
        for (uint32_t i = 0; i < Record.num_slice_groups_minus1; ++i) {
          pps.Element(IndexedName("top_left", i), Record.top_left[i], kVariableBits);
          pps.Element(IndexedName("bottom_right", i), Record.bottom_right[i], kVariableBits);
        }
        break;
      case 3:
      case 4:
      case 5:
        pps.Flag("slice_group_change_direction_flag", Record.slice_group_change_direction_flag);
        pps.Element("slice_group_change_rate_minus1", Record.slice_group_change_rate_minus1, kVariableBits);
        break;
      case 6:
        pps.Element("pic_size_in_map_units_minus1", Record.pic_size_in_map_units_minus1, kVariableBits);
        // The same limit as the parse; pic_size_in_map_units_minus1 is still shown because it was
        // read before the parse stopped.
        if (SliceGroupIdsCut(Record)) {
          pps.Node("...");
          return;
        }
        for (uint32_t i = 0; i <= Record.pic_size_in_map_units_minus1; ++i)
          pps.Element(IndexedName("slice_group_id", i), Record.slice_group_id[i], kVariableBits);
        break;
    }
  }
  pps.Element("num_ref_idx_l0_default_active_minus1", Record.num_ref_idx_l0_default_active_minus1, kVariableBits);
  pps.Element("num_ref_idx_l1_default_active_minus1", Record.num_ref_idx_l1_default_active_minus1, kVariableBits);
  pps.Flag("weighted_pred_flag", Record.weighted_pred_flag);
  // The width of 2 matches the two bits that Parse reads for weighted_bipred_idc.
  pps.Meaning("weighted_bipred_idc", Record.weighted_bipred_idc, GetWeightedBipredName(Record.weighted_bipred_idc), 2);
  pps.Signed("pic_init_qp_minus26", Record.pic_init_qp_minus26);
  pps.Signed("pic_init_qs_minus26", Record.pic_init_qs_minus26);
  pps.Signed("chroma_qp_index_offset", Record.chroma_qp_index_offset);
  pps.Flag("deblocking_filter_control_present_flag", Record.deblocking_filter_control_present_flag);
  pps.Flag("constrained_intra_pred_flag", Record.constrained_intra_pred_flag);
  pps.Flag("redundant_pic_cnt_present_flag", Record.redundant_pic_cnt_present_flag);
  // This holds the answer of more_rbsp_data() at parse time, so the optional tail is shown only
  // when it was actually read.
  if (Record._more_rbsp_data) {
    pps.Flag("transform_8x8_mode_flag", Record.transform_8x8_mode_flag);
    pps.Flag("pic_scaling_matrix_present_flag", Record.pic_scaling_matrix_present_flag);
    if (Record.pic_scaling_matrix_present_flag) {
      for (int i = 0; i < PicScalingListCount(chroma_format_idc, Record.transform_8x8_mode_flag); ++i) {
        const std::string name =
            "pic_scaling_list_present_flag[" + std::to_string(i) + ":" + GetScalingListName(i) + "]";
        // Each present scaling list is hung under its own flag node, sized 16 or 64 by the same
        // index rule as the parse.
        const TNodeId flag = pps.Flag(name, Record.pic_scaling_list_present_flag[i]);
        if (Record.pic_scaling_list_present_flag[i])
          Update_TreeView_scaling_list(pps.Tree(), flag, i <= 5 ? 16 : 64, Record.scaling_list);
      }
    }
    pps.Signed("second_chroma_qp_index_offset", Record.second_chroma_qp_index_offset);
  }
  pps.Node("rbsp_trailing_bits( )");
}
}  // namespace

const char* GetWeightedBipredName(uint32_t weighted_bipred_idc) {
  return LookupName(kWeightedBipredNames, weighted_bipred_idc, " ");
}

bool IsCut_pic_parameter_set_rbsp(const Tpic_parameter_set_rbsp& Record) {
  return SliceGroupsCut(Record) || SliceGroupIdsCut(Record);
}

bool Parse_pic_parameter_set_rbsp(TBitStream4& Reader, uint32_t chroma_format_idc, Tpic_parameter_set_rbsp& Record) {
  try {
    // Zeroing first means that elements absent from the stream read as 0. This covers the
    // slice-group fields for a single group and the whole tail when no more RBSP data follows.
    Record = {};
    Record.pic_parameter_set_id = Reader.Read_ue();
    Record.seq_parameter_set_id = Reader.Read_ue();
    Record.entropy_coding_mode_flag = Reader.Read1BitDW();
    Record.bottom_field_pic_order_in_frame_present_flag = Reader.Read1BitDW();
    Record.num_slice_groups_minus1 = Reader.Read_ue();
    // The limit is checked immediately after reading, before any loop uses the value as an array
    // index.
    if (SliceGroupsCut(Record)) {
      Log("tsv: Error in Parse_pic_parameter_set_rbsp - num_slice_groups_minus1 out of range.");
      return false;
    }
    if (Record.num_slice_groups_minus1 > 0) {
      Record.slice_group_map_type = Reader.Read_ue();
      switch (Record.slice_group_map_type) {
        case 0:
          for (uint32_t i = 0; i <= Record.num_slice_groups_minus1; ++i) Record.run_length_minus1[i] = Reader.Read_ue();
          break;
        case 2:
          for (uint32_t i = 0; i < Record.num_slice_groups_minus1; ++i) {
            Record.top_left[i] = Reader.Read_ue();
            Record.bottom_right[i] = Reader.Read_ue();
          }
          break;
        case 3:
        case 4:
        case 5:
          Record.slice_group_change_direction_flag = Reader.Read1BitDW();
          Record.slice_group_change_rate_minus1 = Reader.Read_ue();
          break;
        case 6: {
          Record.pic_size_in_map_units_minus1 = Reader.Read_ue();
          if (SliceGroupIdsCut(Record)) {
            Log("tsv: Error in Parse_pic_parameter_set_rbsp - pic_size_in_map_units_minus1 out of range.");
            return false;
          }
          // The width grows with the group count. With at most 8 groups it is at most 3 bits, so
          // each value fits the uint8_t store.
          const int bits = SliceGroupIdBits(Record.num_slice_groups_minus1);
          for (uint32_t i = 0; i <= Record.pic_size_in_map_units_minus1; ++i)
            Record.slice_group_id[i] = static_cast<uint8_t>(Reader.ReadUpTo32BitsDW(bits));
          break;
        }
      }
    }
    Record.num_ref_idx_l0_default_active_minus1 = Reader.Read_ue();
    Record.num_ref_idx_l1_default_active_minus1 = Reader.Read_ue();
    Record.weighted_pred_flag = Reader.Read1BitDW();
    Record.weighted_bipred_idc = Reader.Read2BitsDW();
    Record.pic_init_qp_minus26 = Reader.Read_se();
    Record.pic_init_qs_minus26 = Reader.Read_se();
    Record.chroma_qp_index_offset = Reader.Read_se();
    Record.deblocking_filter_control_present_flag = Reader.Read1BitDW();
    Record.constrained_intra_pred_flag = Reader.Read1BitDW();
    Record.redundant_pic_cnt_present_flag = Reader.Read1BitDW();
    // This must be asked here, after redundant_pic_cnt_present_flag, because it decides whether
    // the optional tail fields exist at all.
    Record._more_rbsp_data = Reader.more_rbsp_data();
    if (Record._more_rbsp_data) {
      Record.transform_8x8_mode_flag = Reader.Read1BitDW();
      Record.pic_scaling_matrix_present_flag = Reader.Read1BitDW();
      if (Record.pic_scaling_matrix_present_flag) {
        for (int i = 0; i < PicScalingListCount(chroma_format_idc, Record.transform_8x8_mode_flag); ++i) {
          Record.pic_scaling_list_present_flag[i] = Reader.Read1BitDW();
          if (Record.pic_scaling_list_present_flag[i])
            Parse_scaling_list(Reader, i <= 5 ? 16 : 64, Record.scaling_list);
        }
      }
      Record.second_chroma_qp_index_offset = Reader.Read_se();
    }
    // Consumes the trailing bits so the reader ends on a byte boundary.
    Reader.ReadBitsAlignToByte();
    // This is derived after the parse, so when map types 3..5 were absent the zeroed minus1 gives
    // a rate of 1. For example, minus1 9 gives 10.
    Record.SliceGroupChangeRate = static_cast<int32_t>(Record.slice_group_change_rate_minus1 + 1u);
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_pic_parameter_set_rbsp call...");
    return false;
  }
}

bool Update_TreeView_pic_parameter_set_rbsp(TSyntaxTree& Tree, TNodeId Parent, uint32_t chroma_format_idc,
                                            const Tpic_parameter_set_rbsp& Record) {
  try {
    // The PPS gets its own child node, the elements are written beneath it, and then it is
    // expanded.
    const TNodeId node = Tree.AddChild(Parent, "pic_parameter_set_rbsp( )");
    AddElements(TTreeWriter(Tree, node, kPpsWidth), chroma_format_idc, Record);
    Tree.Expand(node);
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_pic_parameter_set_rbsp call...");
    return false;
  }
}

}  // namespace velarin
