#include "syntax/slice_data_partition_a_layer_rbsp.h"

#include "log.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {
constexpr int kNameWidth = 36;
}  // namespace

bool Parse_slice_data_partition_a_layer_rbsp(TBitStream4& Reader, Tslice_data_partition_a_layer_rbsp& Record,
                                             const Tseq_parameter_set_rbsp& SPS, uint32_t nal_ref_idc,
                                             uint32_t nal_unit_type, const Tpic_parameter_set_rbsp& PPS) {
  try {
    const bool header = Parse_slice_header(Reader, nal_unit_type, nal_ref_idc, Record.slice_header, PPS, SPS);
    Record.slice_id = Reader.Read_ue();
    return header;
  } catch (...) {
    Log("tsv: Error in Parse_slice_data_partition_a_layer_rbsp call...");
    return false;
  }
}

bool Update_TreeView_slice_data_partition_a_layer_rbsp(TSyntaxTree& Tree, TNodeId Parent,
                                                       const Tslice_data_partition_a_layer_rbsp& Record,
                                                       uint32_t nal_ref_idc, uint32_t nal_unit_type,
                                                       const Tpic_parameter_set_rbsp& PPS,
                                                       const Tseq_parameter_set_rbsp& SPS) {
  try {
    const bool header =
        Update_TreeView_slice_header(Tree, Parent, nal_unit_type, Record.slice_header, PPS, SPS, nal_ref_idc);
    TTreeWriter(Tree, Parent, kNameWidth).Element("slice_id", Record.slice_id, kVariableBits);
    return header;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_slice_data_partition_a_layer_rbsp call...");
    return false;
  }
}

}  // namespace velarin
