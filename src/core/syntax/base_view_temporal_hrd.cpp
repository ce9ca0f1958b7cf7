#include "syntax/base_view_temporal_hrd.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {

int64_t LastWithFlag(const uint32_t* Flags, uint32_t Count) {
  for (int64_t i = static_cast<int64_t>(Count) - 1; i >= 0; --i)
    if (Flags[i] != 0) return i;
  return -1;
}

}  // namespace

void Parse_base_view_temporal_hrd(TBitStream4& Reader, Tbase_view_temporal_hrd& Record) {
  TOverflowLog overflow = TOverflowLog::Sei("base_view_temporal_hrd");
  Tbase_view_temporal_hrd& r = Record;
  r.num_of_temporal_layers_in_base_view_minus1 = Reader.Read_ue();
  if (overflow.Check(uint64_t{r.num_of_temporal_layers_in_base_view_minus1} + 1, kMaxBaseTemporalLayers,
                     "num_of_temporal_layers_in_base_view_minus1"))
    return;
  for (uint32_t i = 0; i <= r.num_of_temporal_layers_in_base_view_minus1; ++i) {
    r.sei_mvc_temporal_id[i] = Reader.Read3BitsDW();
    r.sei_mvc_timing_info_present_flag[i] = Reader.Read1BitDW();
    if (r.sei_mvc_timing_info_present_flag[i] != 0) {
      r.sei_mvc_num_units_in_tick[i] = Reader.Read32BitsDW();
      r.sei_mvc_time_scale[i] = Reader.Read32BitsDW();
      r.sei_mvc_fixed_frame_rate_flag[i] = Reader.Read1BitDW();
    }
    r.sei_mvc_nal_hrd_parameters_present_flag[i] = Reader.Read1BitDW();
    if (r.sei_mvc_nal_hrd_parameters_present_flag[i] != 0 && !Parse_hrd_parameters(Reader, r.hrd_parameters_nal))
      return;
    r.sei_mvc_vcl_hrd_parameters_present_flag[i] = Reader.Read1BitDW();
    if (r.sei_mvc_vcl_hrd_parameters_present_flag[i] != 0 && !Parse_hrd_parameters(Reader, r.hrd_parameters_vcl))
      return;
    if (r.sei_mvc_nal_hrd_parameters_present_flag[i] != 0 || r.sei_mvc_vcl_hrd_parameters_present_flag[i] != 0)
      r.sei_mvc_low_delay_hrd_flag[i] = Reader.Read1BitDW();
    r.sei_mvc_pic_struct_present_flag[i] = Reader.Read1BitDW();
  }
}

void Update_TreeView_base_view_temporal_hrd(TSyntaxTree& Tree, TNodeId Parent, const Tbase_view_temporal_hrd& Record) {
  const Tbase_view_temporal_hrd& r = Record;
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("num_of_temporal_layers_in_base_view_minus1", r.num_of_temporal_layers_in_base_view_minus1, kVariableBits);
  const uint64_t layers = uint64_t{r.num_of_temporal_layers_in_base_view_minus1} + 1;
  if (layers > kMaxBaseTemporalLayers) {
    P.Node("...");
    return;
  }
  const uint32_t stored = static_cast<uint32_t>(std::min<uint64_t>(layers, kMaxBaseTemporalLayers));
  // A cut HRD is the last one of its kind that the parse met; it ended there.
  const int64_t nalCutAt =
      IsCut_hrd_parameters(r.hrd_parameters_nal) ? LastWithFlag(r.sei_mvc_nal_hrd_parameters_present_flag, stored) : -1;
  const int64_t vclCutAt =
      IsCut_hrd_parameters(r.hrd_parameters_vcl) ? LastWithFlag(r.sei_mvc_vcl_hrd_parameters_present_flag, stored) : -1;
  for (uint32_t i = 0; i < layers; ++i) {
    P.Element(IndexedName("sei_mvc_temporal_id", i), r.sei_mvc_temporal_id[i], 3);
    P.Flag(IndexedName("sei_mvc_timing_info_present_flag", i), r.sei_mvc_timing_info_present_flag[i]);
    if (r.sei_mvc_timing_info_present_flag[i] != 0) {
      P.Element(IndexedName("sei_mvc_num_units_in_tick", i), r.sei_mvc_num_units_in_tick[i], 32);
      P.Element(IndexedName("sei_mvc_time_scale", i), r.sei_mvc_time_scale[i], 32);
      P.Flag(IndexedName("sei_mvc_fixed_frame_rate_flag", i), r.sei_mvc_fixed_frame_rate_flag[i]);
    }
    const TNodeId nal =
        P.Flag(IndexedName("sei_mvc_nal_hrd_parameters_present_flag", i), r.sei_mvc_nal_hrd_parameters_present_flag[i]);
    if (r.sei_mvc_nal_hrd_parameters_present_flag[i] != 0) {
      Update_TreeView_hrd_parameters(Tree, nal, r.hrd_parameters_nal);
      if (nalCutAt == i) return;
    }
    const TNodeId vcl =
        P.Flag(IndexedName("sei_mvc_vcl_hrd_parameters_present_flag", i), r.sei_mvc_vcl_hrd_parameters_present_flag[i]);
    if (r.sei_mvc_vcl_hrd_parameters_present_flag[i] != 0) {
      Update_TreeView_hrd_parameters(Tree, vcl, r.hrd_parameters_vcl);
      if (vclCutAt == i) return;
    }
    if (r.sei_mvc_nal_hrd_parameters_present_flag[i] != 0 || r.sei_mvc_vcl_hrd_parameters_present_flag[i] != 0)
      P.Flag(IndexedName("sei_mvc_low_delay_hrd_flag", i), r.sei_mvc_low_delay_hrd_flag[i]);
    P.Flag(IndexedName("sei_mvc_pic_struct_present_flag", i), r.sei_mvc_pic_struct_present_flag[i]);
  }
}

}  // namespace velarin
