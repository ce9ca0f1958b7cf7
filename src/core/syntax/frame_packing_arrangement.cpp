#include "syntax/frame_packing_arrangement.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {

// Type 5 packs whole frames in time, so no grid positions apply.
constexpr uint32_t kTemporalInterleaving = 5;

bool GridPositionsPresent(const Tframe_packing_arrangement& R) {
  return !R.quincunx_sampling_flag && R.frame_packing_arrangement_type != kTemporalInterleaving;
}

}  // namespace

void Parse_frame_packing_arrangement(TBitStream4& Reader, Tframe_packing_arrangement& Record) {
  Record.frame_packing_arrangement_id = Reader.Read_ue();
  Record.frame_packing_arrangement_cancel_flag = Reader.Read1BitDW();
  if (!Record.frame_packing_arrangement_cancel_flag) {
    Record.frame_packing_arrangement_type = Reader.Read7BitsDW();
    Record.quincunx_sampling_flag = Reader.Read1BitDW();
    Record.content_interpretation_type = Reader.Read6BitsDW();
    Record.spatial_flipping_flag = Reader.Read1BitDW();
    Record.frame0_flipped_flag = Reader.Read1BitDW();
    Record.field_views_flag = Reader.Read1BitDW();
    Record.current_frame_is_frame0_flag = Reader.Read1BitDW();
    Record.frame0_self_contained_flag = Reader.Read1BitDW();
    Record.frame1_self_contained_flag = Reader.Read1BitDW();
    if (GridPositionsPresent(Record)) {
      Record.frame0_grid_position_x = Reader.Read4BitsDW();
      Record.frame0_grid_position_y = Reader.Read4BitsDW();
      Record.frame1_grid_position_x = Reader.Read4BitsDW();
      Record.frame1_grid_position_y = Reader.Read4BitsDW();
    }
    Record.frame_packing_arrangement_reserved_byte = Reader.Read8BitsDW();
    Record.frame_packing_arrangement_repetition_period = Reader.Read_ue();
  }
  Record.frame_packing_arrangement_extension_flag = Reader.Read1BitDW();
}

void Update_TreeView_frame_packing_arrangement(TSyntaxTree& Tree, TNodeId Parent,
                                               const Tframe_packing_arrangement& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("frame_packing_arrangement_id", Record.frame_packing_arrangement_id, kVariableBits);
  const TNodeId cancel = P.Flag("frame_packing_arrangement_cancel_flag", Record.frame_packing_arrangement_cancel_flag);
  if (!Record.frame_packing_arrangement_cancel_flag) {
    TTreeWriter C = P.Under(cancel);
    C.Element("frame_packing_arrangement_type", Record.frame_packing_arrangement_type, 7);
    C.Flag("quincunx_sampling_flag", Record.quincunx_sampling_flag);
    C.Element("content_interpretation_type", Record.content_interpretation_type, 6);
    C.Flag("spatial_flipping_flag", Record.spatial_flipping_flag);
    C.Flag("frame0_flipped_flag", Record.frame0_flipped_flag);
    C.Flag("field_views_flag", Record.field_views_flag);
    C.Flag("current_frame_is_frame0_flag", Record.current_frame_is_frame0_flag);
    C.Flag("frame0_self_contained_flag", Record.frame0_self_contained_flag);
    const TNodeId frame1 = C.Flag("frame1_self_contained_flag", Record.frame1_self_contained_flag);
    if (GridPositionsPresent(Record)) {
      TTreeWriter G = C.Under(frame1);
      G.Element("frame0_grid_position_x", Record.frame0_grid_position_x, 4);
      G.Element("frame0_grid_position_y", Record.frame0_grid_position_y, 4);
      G.Element("frame1_grid_position_x", Record.frame1_grid_position_x, 4);
      G.Element("frame1_grid_position_y", Record.frame1_grid_position_y, 4);
    }
    C.Element("frame_packing_arrangement_reserved_byte", Record.frame_packing_arrangement_reserved_byte, 8);
    C.Element("frame_packing_arrangement_repetition_period", Record.frame_packing_arrangement_repetition_period,
              kVariableBits);
  }
  P.Flag("frame_packing_arrangement_extension_flag", Record.frame_packing_arrangement_extension_flag);
}

}  // namespace velarin
