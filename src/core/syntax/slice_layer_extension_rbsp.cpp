/*
 * Handles a nal_unit_type 20 payload by choosing between the scalable slice header and the
 * ordinary slice header according to svc_extension_flag. The parse and the tree builder branch on
 * that flag in the same way. Only the member chosen at parse time holds data, so the tree must be
 * built with the same flag. Any exception from the nested calls is caught, logged and returned as
 * false.
 */
#include "syntax/slice_layer_extension_rbsp.h"

#include "log.h"

namespace velarin {

bool Parse_slice_layer_extension_rbsp(TBitStream4& Reader, uint32_t nal_unit_type, uint32_t nal_ref_idc,
                                      Tslice_layer_extension_rbsp& Record,
                                      const Tseq_parameter_set_svc_extension& SvcSPS,
                                      const Tnal_unit_header_svc_extension& SvcHeader,
                                      const Tpic_parameter_set_rbsp& PPS, const Tseq_parameter_set_rbsp& SPS,
                                      uint32_t svc_extension_flag, uint32_t non_idr_flag) {
  try {
    // Zeroing first means the header member that this branch does not fill reads as zeros rather
    // than as values left over from an earlier NAL unit.
    Record = {};
    if (svc_extension_flag != 0)
      return Parse_slice_header_in_scalable_extension(
          Reader, nal_unit_type, nal_ref_idc, Record.slice_header_in_scalable_extension, SvcSPS, SvcHeader, PPS, SPS);
    // This is the only branch that uses non_idr_flag.
    return Parse_slice_header(Reader, nal_unit_type, nal_ref_idc, Record.slice_header, PPS, SPS, non_idr_flag);
  } catch (...) {
    // Exceptions from any nested call end up here, so a truncated payload gives false and a log
    // line instead of stopping the caller.
    Log("tsv: Error in Parse_slice_layer_extension_rbsp call...");
    return false;
  }
}

bool Update_TreeView_slice_layer_extension_rbsp(TSyntaxTree& Tree, TNodeId Parent, uint32_t nal_unit_type,
                                                uint32_t nal_ref_idc, const Tslice_layer_extension_rbsp& Record,
                                                const Tseq_parameter_set_svc_extension& SvcSPS,
                                                const Tnal_unit_header_svc_extension& SvcHeader,
                                                const Tpic_parameter_set_rbsp& PPS, const Tseq_parameter_set_rbsp& SPS,
                                                uint32_t svc_extension_flag, uint32_t non_idr_flag) {
  try {
    // The node is added before the branch, so it stays in the tree even when the header part
    // returns false or throws.
    const TNodeId node = Tree.AddChild(Parent, "slice_layer_extension_rbsp( )");
    Tree.Expand(node);
    if (svc_extension_flag != 0)
      return Update_TreeView_slice_header_in_scalable_extension(Tree, node, nal_unit_type, nal_ref_idc,
                                                                Record.slice_header_in_scalable_extension, SvcSPS,
                                                                SvcHeader, PPS, SPS);
    // Unlike the parse call, nal_ref_idc comes after SPS here, so the argument order must be kept
    // when editing.
    return Update_TreeView_slice_header(Tree, node, nal_unit_type, Record.slice_header, PPS, SPS, nal_ref_idc,
                                        non_idr_flag);
  } catch (...) {
    Log("tsv: Error in Update_TreeView_slice_layer_extension_rbsp call...");
    return false;
  }
}

}  // namespace velarin
