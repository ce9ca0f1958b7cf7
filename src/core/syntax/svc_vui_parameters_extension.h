// svc_vui_parameters_extension( ) of the subset SPS: timing and HRD per
// scalable layer entry. The two HRD records are shared by all entries.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/hrd_parameters.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxSvcVuiEntries = 1024;

struct Tsvc_vui_parameters_extension {
  uint32_t vui_ext_num_entries_minus1;
  uint32_t vui_ext_dependency_id[kMaxSvcVuiEntries];
  uint32_t vui_ext_quality_id[kMaxSvcVuiEntries];
  uint32_t vui_ext_temporal_id[kMaxSvcVuiEntries];
  uint32_t vui_ext_timing_info_present_flag[kMaxSvcVuiEntries];
  uint32_t vui_ext_num_units_in_tick[kMaxSvcVuiEntries];
  uint32_t vui_ext_time_scale[kMaxSvcVuiEntries];
  uint32_t vui_ext_fixed_frame_rate_flag[kMaxSvcVuiEntries];
  uint32_t vui_ext_nal_hrd_parameters_present_flag[kMaxSvcVuiEntries];
  Thrd_parameters hrd_parameters_nal;
  uint32_t vui_ext_vcl_hrd_parameters_present_flag[kMaxSvcVuiEntries];
  Thrd_parameters hrd_parameters_vcl;
  uint32_t vui_ext_low_delay_hrd_flag[kMaxSvcVuiEntries];
  uint32_t vui_ext_pic_struct_present_flag[kMaxSvcVuiEntries];
};

// Entries beyond the arrays are read on and not stored (one log line). An HRD
// whose cpb_cnt_minus1 exceeds its arrays stops the parse (false).
bool Parse_svc_vui_parameters_extension(TBitStream4& Reader, Tsvc_vui_parameters_extension& Record);
bool Update_TreeView_svc_vui_parameters_extension(TSyntaxTree& Tree, TNodeId Parent,
                                                  const Tsvc_vui_parameters_extension& Record);
// True when an HRD was cut, so the parse (and whatever enclosed it) stopped there.
bool IsCut_svc_vui_parameters_extension(const Tsvc_vui_parameters_extension& Record);

}  // namespace velarin
