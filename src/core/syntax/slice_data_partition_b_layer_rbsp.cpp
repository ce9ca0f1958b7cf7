#include "syntax/slice_data_partition_b_layer_rbsp.h"

#include "syntax/node_text.h"

namespace velarin {
namespace {

constexpr int kNameWidth = 36;

bool SeparateColourPlanes(const Tseq_parameter_set_rbsp& SPS) {
  return SPS.seq_parameter_set_data.separate_colour_plane_flag != 0;
}

}  // namespace

void Parse_slice_data_partition_b_layer_rbsp(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS,
                                             const Tpic_parameter_set_rbsp& PPS,
                                             Tslice_data_partition_b_layer_rbsp& Record) {
  Record.slice_id = Reader.Read_ue();
  if (SeparateColourPlanes(SPS)) Record.colour_plane_id = Reader.Read2BitsDW();
  if (PPS.redundant_pic_cnt_present_flag != 0) Record.redundant_pic_cnt = Reader.Read_ue();
}

void Update_TreeView_slice_data_partition_b_layer_rbsp(TSyntaxTree& Tree, TNodeId Parent,
                                                       const Tseq_parameter_set_rbsp& SPS,
                                                       const Tpic_parameter_set_rbsp& PPS,
                                                       const Tslice_data_partition_b_layer_rbsp& Record) {
  TTreeWriter P(Tree, Parent, kNameWidth);
  P.Element("slice_id", Record.slice_id, kVariableBits);
  if (SeparateColourPlanes(SPS)) P.Element("colour_plane_id", Record.colour_plane_id, 2);
  if (PPS.redundant_pic_cnt_present_flag != 0) P.Element("redundant_pic_cnt", Record.redundant_pic_cnt, kVariableBits);
}

}  // namespace velarin
