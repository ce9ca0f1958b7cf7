/*
 * Parses and shows the slice header of a non-partitioned slice by forwarding to the slice header
 * code. Slice data are not read, and the empty slice_data member stays untouched. Each call is
 * wrapped so that an exception is logged and returned as false.
 */
#include "syntax/slice_layer_without_partitioning_rbsp.h"

#include "log.h"

namespace velarin {

bool Parse_slice_layer_without_partitioning_rbsp(TBitStream4& Reader, Tslice_layer_without_partitioning_rbsp& Record,
                                                 const Tseq_parameter_set_rbsp& SPS, uint32_t nal_ref_idc,
                                                 uint32_t nal_unit_type, const Tpic_parameter_set_rbsp& PPS) {
  try {
    // Here non_idr_flag is not passed, unlike the call made for nal_unit_type 20 slices. The
    // argument order also differs from this function's own parameter order.
    return Parse_slice_header(Reader, nal_unit_type, nal_ref_idc, Record.slice_header, PPS, SPS);
  } catch (...) {
    Log("tsv: Error in Parse_slice_layer_without_partitioning_rbsp call...");
    return false;
  }
}

bool Update_TreeView_slice_layer_without_partitioning_rbsp(TSyntaxTree& Tree, TNodeId Parent,
                                                           const Tslice_layer_without_partitioning_rbsp& Record,
                                                           uint32_t nal_ref_idc, uint32_t nal_unit_type,
                                                           const Tpic_parameter_set_rbsp& PPS,
                                                           const Tseq_parameter_set_rbsp& SPS) {
  try {
    // The header nodes go straight under Parent, so no wrapper node appears for this payload.
    return Update_TreeView_slice_header(Tree, Parent, nal_unit_type, Record.slice_header, PPS, SPS, nal_ref_idc);
  } catch (...) {
    Log("tsv: Error in Update_TreeView_slice_layer_without_partitioning_rbsp call...");
    return false;
  }
}

}  // namespace velarin
