#include "syntax/seq_parameter_set_svc_extension.h"

#include "log.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {
constexpr int kWidth = 38;
}  // namespace

bool Parse_seq_parameter_set_svc_extension(TBitStream4& Reader, uint32_t ChromaArrayType,
                                           Tseq_parameter_set_svc_extension& Record) {
  try {
    Record = {};
    TBitStream4& R = Reader;
    Record.inter_layer_deblocking_filter_control_present_flag = R.Read1BitDW();
    Record.extended_spatial_scalability_idc = R.Read2BitsDW();
    if (ChromaArrayType == 1 || ChromaArrayType == 2) Record.chroma_phase_x_plus1_flag = R.Read1BitDW();
    if (ChromaArrayType == 1) Record.chroma_phase_y_plus1 = R.Read2BitsDW();
    if (Record.extended_spatial_scalability_idc == 1) {
      if (ChromaArrayType > 0) {
        Record.seq_ref_layer_chroma_phase_x_plus1_flag = R.Read1BitDW();
        Record.seq_ref_layer_chroma_phase_y_plus1 = R.Read2BitsDW();
      }
      Record.seq_scaled_ref_layer_left_offset = R.Read_se();
      Record.seq_scaled_ref_layer_top_offset = R.Read_se();
      Record.seq_scaled_ref_layer_right_offset = R.Read_se();
      Record.seq_scaled_ref_layer_bottom_offset = R.Read_se();
    }
    Record.seq_tcoeff_level_prediction_flag = R.Read1BitDW();
    if (Record.seq_tcoeff_level_prediction_flag != 0) Record.adaptive_tcoeff_level_prediction_flag = R.Read1BitDW();
    Record.slice_header_restriction_flag = R.Read1BitDW();
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_seq_parameter_set_svc_extension call...");
    return false;
  }
}

bool Update_TreeView_seq_parameter_set_svc_extension(TSyntaxTree& Tree, TNodeId Parent, uint32_t ChromaArrayType,
                                                     const Tseq_parameter_set_svc_extension& Record) {
  try {
    const Tseq_parameter_set_svc_extension& r = Record;
    TTreeWriter out(Tree, Tree.AddChild(Parent, "seq_parameter_set_svc_extension( )"), kWidth);
    out.Flag("inter_layer_deblocking_filter_control_present_flag",
             r.inter_layer_deblocking_filter_control_present_flag);
    out.Element("extended_spatial_scalability_idc", r.extended_spatial_scalability_idc, 2);
    if (ChromaArrayType == 1 || ChromaArrayType == 2)
      out.Flag("chroma_phase_x_plus1_flag", r.chroma_phase_x_plus1_flag);
    if (ChromaArrayType == 1) out.Element("chroma_phase_y_plus1", r.chroma_phase_y_plus1, 2);
    if (r.extended_spatial_scalability_idc == 1) {
      if (ChromaArrayType > 0) {
        out.Flag("seq_ref_layer_chroma_phase_x_plus1_flag", r.seq_ref_layer_chroma_phase_x_plus1_flag);
        out.Element("seq_ref_layer_chroma_phase_y_plus1", r.seq_ref_layer_chroma_phase_y_plus1, 2);
      }
      out.Signed("seq_scaled_ref_layer_left_offset", r.seq_scaled_ref_layer_left_offset);
      out.Signed("seq_scaled_ref_layer_top_offset", r.seq_scaled_ref_layer_top_offset);
      out.Signed("seq_scaled_ref_layer_right_offset", r.seq_scaled_ref_layer_right_offset);
      out.Signed("seq_scaled_ref_layer_bottom_offset", r.seq_scaled_ref_layer_bottom_offset);
    }
    out.Flag("seq_tcoeff_level_prediction_flag", r.seq_tcoeff_level_prediction_flag);
    if (r.seq_tcoeff_level_prediction_flag != 0)
      out.Flag("adaptive_tcoeff_level_prediction_flag", r.adaptive_tcoeff_level_prediction_flag);
    out.Flag("slice_header_restriction_flag", r.slice_header_restriction_flag);
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_seq_parameter_set_svc_extension call...");
    return false;
  }
}

}  // namespace velarin
