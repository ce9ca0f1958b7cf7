#include "syntax/base_layer_temporal_hrd.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {

void Parse_base_layer_temporal_hrd(TBitStream4& Reader, Tbase_layer_temporal_hrd& Record) {
  TOverflowLog overflow = TOverflowLog::Sei("base_layer_temporal_hrd");
  Tbase_layer_temporal_hrd& r = Record;
  r.num_of_temporal_layers_in_base_layer_minus1 = Reader.Read_ue();
  if (overflow.Check(uint64_t{r.num_of_temporal_layers_in_base_layer_minus1} + 1, kMaxBaseTemporalLayers,
                     "num_of_temporal_layers_in_base_layer_minus1"))
    return;
  for (uint32_t i = 0; i <= r.num_of_temporal_layers_in_base_layer_minus1; ++i) {
    r.sei_temporal_id[i] = Reader.Read3BitsDW();
    r.sei_timing_info_present_flag[i] = Reader.Read1BitDW();
    if (r.sei_timing_info_present_flag[i] != 0) {
      r.sei_num_units_in_tick[i] = Reader.Read32BitsDW();
      r.sei_time_scale[i] = Reader.Read32BitsDW();
      r.sei_fixed_frame_rate_flag[i] = Reader.Read1BitDW();
    }
    r.sei_nal_hrd_parameters_present_flag[i] = Reader.Read1BitDW();
    if (r.sei_nal_hrd_parameters_present_flag[i] != 0 && !Parse_hrd_parameters(Reader, r.hrd_parameters[i])) return;
    r.sei_vcl_hrd_parameters_present_flag[i] = Reader.Read1BitDW();
    if (r.sei_vcl_hrd_parameters_present_flag[i] != 0 &&
        !Parse_hrd_parameters(Reader, r.hrd_parameters[kMaxBaseTemporalLayers + i]))
      return;
    if (r.sei_nal_hrd_parameters_present_flag[i] != 0 || r.sei_vcl_hrd_parameters_present_flag[i] != 0)
      r.sei_low_delay_hrd_flag[i] = Reader.Read1BitDW();
    r.sei_pic_struct_present_flag[i] = Reader.Read1BitDW();
  }
}

void Update_TreeView_base_layer_temporal_hrd(TSyntaxTree& Tree, TNodeId Parent,
                                             const Tbase_layer_temporal_hrd& Record) {
  const Tbase_layer_temporal_hrd& r = Record;
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("num_of_temporal_layers_in_base_layer_minus1", r.num_of_temporal_layers_in_base_layer_minus1,
            kVariableBits);
  const uint64_t layers = uint64_t{r.num_of_temporal_layers_in_base_layer_minus1} + 1;
  if (layers > kMaxBaseTemporalLayers) {
    P.Node("...");
    return;
  }
  for (uint32_t i = 0; i < layers; ++i) {
    P.Element(IndexedName("sei_temporal_id", i), r.sei_temporal_id[i], 3);
    TTreeWriter T = P.Under(P.Flag(IndexedName("sei_timing_info_present_flag", i), r.sei_timing_info_present_flag[i]));
    if (r.sei_timing_info_present_flag[i] != 0) {
      T.Element(IndexedName("sei_num_units_in_tick", i), r.sei_num_units_in_tick[i], 32);
      T.Element(IndexedName("sei_time_scale", i), r.sei_time_scale[i], 32);
      T.Flag(IndexedName("sei_fixed_frame_rate_flag", i), r.sei_fixed_frame_rate_flag[i]);
    }
    const TNodeId nal =
        P.Flag(IndexedName("sei_nal_hrd_parameters_present_flag", i), r.sei_nal_hrd_parameters_present_flag[i]);
    if (r.sei_nal_hrd_parameters_present_flag[i] != 0) {
      Update_TreeView_hrd_parameters(Tree, nal, r.hrd_parameters[i]);
      if (IsCut_hrd_parameters(r.hrd_parameters[i])) return;
    }
    const TNodeId vcl =
        P.Flag(IndexedName("sei_vcl_hrd_parameters_present_flag", i), r.sei_vcl_hrd_parameters_present_flag[i]);
    if (r.sei_vcl_hrd_parameters_present_flag[i] != 0) {
      Update_TreeView_hrd_parameters(Tree, vcl, r.hrd_parameters[kMaxBaseTemporalLayers + i]);
      if (IsCut_hrd_parameters(r.hrd_parameters[kMaxBaseTemporalLayers + i])) return;
    }
    if (r.sei_nal_hrd_parameters_present_flag[i] != 0 || r.sei_vcl_hrd_parameters_present_flag[i] != 0)
      P.Flag(IndexedName("sei_low_delay_hrd_flag", i), r.sei_low_delay_hrd_flag[i]);
    P.Flag(IndexedName("sei_pic_struct_present_flag", i), r.sei_pic_struct_present_flag[i]);
  }
}

}  // namespace velarin
