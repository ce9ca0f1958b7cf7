// mvc_vui_parameters_extension( ) of the subset SPS: timing and HRD per MVC
// operation point. The two HRD records are shared by all operation points.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/hrd_parameters.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxMvcVuiOperationPoints = 1024;
constexpr uint32_t kMaxMvcVuiTargetViews = 1024;

struct Tmvc_vui_parameters_extension {
  uint32_t vui_mvc_num_ops_minus1;
  uint32_t vui_mvc_temporal_id[kMaxMvcVuiOperationPoints];
  uint32_t vui_mvc_num_target_output_views_minus1[kMaxMvcVuiOperationPoints];
  uint32_t vui_mvc_view_id[kMaxMvcVuiOperationPoints][kMaxMvcVuiTargetViews];
  uint32_t vui_mvc_timing_info_present_flag[kMaxMvcVuiOperationPoints];
  uint32_t vui_mvc_num_units_in_tick[kMaxMvcVuiOperationPoints];
  uint32_t vui_mvc_time_scale[kMaxMvcVuiOperationPoints];
  uint32_t vui_mvc_fixed_frame_rate_flag[kMaxMvcVuiOperationPoints];
  uint32_t vui_mvc_nal_hrd_parameters_present_flag[kMaxMvcVuiOperationPoints];
  Thrd_parameters hrd_parameters_nal;
  uint32_t vui_mvc_vcl_hrd_parameters_present_flag[kMaxMvcVuiOperationPoints];
  Thrd_parameters hrd_parameters_vcl;
  uint32_t vui_mvc_low_delay_hrd_flag[kMaxMvcVuiOperationPoints];
  uint32_t vui_mvc_pic_struct_present_flag[kMaxMvcVuiOperationPoints];
};

// Operation points and views beyond the arrays are read on and not stored (one
// log line). An HRD whose cpb_cnt_minus1 exceeds its arrays stops the parse
// (false). Like the MVC SPS extension, the record is cleared as far as the
// counts of the previous parse reach.
bool Parse_mvc_vui_parameters_extension(TBitStream4& Reader, Tmvc_vui_parameters_extension& Record);
bool Update_TreeView_mvc_vui_parameters_extension(TSyntaxTree& Tree, TNodeId Parent,
                                                  const Tmvc_vui_parameters_extension& Record);
void Clear_mvc_vui_parameters_extension(Tmvc_vui_parameters_extension& Record);
// True when an HRD was cut, so the parse (and whatever enclosed it) stopped there.
bool IsCut_mvc_vui_parameters_extension(const Tmvc_vui_parameters_extension& Record);

}  // namespace velarin
