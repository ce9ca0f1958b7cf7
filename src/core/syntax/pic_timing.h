// pic_timing( ) SEI (payloadType 1): CPB/DPB delays and the picture structure
// with up to three clock timestamps, each kept with its own values.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// pic_struct 5, 6 and 8 carry the most timestamps.
constexpr uint32_t kMaxClockTimestamps = 3;

struct Tpic_timing {
  uint32_t cpb_removal_delay;
  uint32_t dpb_output_delay;
  uint32_t pic_struct;
  uint32_t clock_timestamp_flag[kMaxClockTimestamps];
  uint32_t ct_type[kMaxClockTimestamps];
  uint32_t nuit_field_based_flag[kMaxClockTimestamps];
  uint32_t counting_type[kMaxClockTimestamps];
  uint32_t full_timestamp_flag[kMaxClockTimestamps];
  uint32_t discontinuity_flag[kMaxClockTimestamps];
  uint32_t cnt_dropped_flag[kMaxClockTimestamps];
  uint32_t n_frames[kMaxClockTimestamps];
  uint32_t seconds_value[kMaxClockTimestamps];
  uint32_t minutes_value[kMaxClockTimestamps];
  uint32_t hours_value[kMaxClockTimestamps];
  uint32_t seconds_flag[kMaxClockTimestamps];
  uint32_t minutes_flag[kMaxClockTimestamps];
  uint32_t hours_flag[kMaxClockTimestamps];
  int32_t time_offset[kMaxClockTimestamps];
};

void Parse_pic_timing(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS, Tpic_timing& Record);
void Update_TreeView_pic_timing(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_rbsp& SPS,
                                const Tpic_timing& Record);

// Clock timestamps per picture by pic_struct: 1, 2 or 3, and 0 for the reserved values.
uint32_t GetNumClockTS(uint32_t pic_struct);
const char* GetPicStructName(uint32_t pic_struct);
const char* GetCtTypeName(uint32_t ct_type);

}  // namespace velarin
