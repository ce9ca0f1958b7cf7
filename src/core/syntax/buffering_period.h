// buffering_period( ) SEI (payloadType 0): the initial CPB removal delays of
// the NAL and VCL HRDs of the SPS in force.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/hrd_parameters.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tbuffering_period {
  uint32_t seq_parameter_set_id;
  uint32_t initial_cpb_removal_delay_nal[kMaxCpbCount];
  uint32_t initial_cpb_removal_delay_offset_nal[kMaxCpbCount];
  uint32_t initial_cpb_removal_delay_vcl[kMaxCpbCount];
  uint32_t initial_cpb_removal_delay_offset_vcl[kMaxCpbCount];
};

// The SEI payload readers run inside Parse_sei_message and the presenters inside
// Update_TreeView_sei_message, which catch and log for them. An HRD whose
// cpb_cnt_minus1 exceeds the arrays stops the payload there.
void Parse_buffering_period(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS, Tbuffering_period& Record);
void Update_TreeView_buffering_period(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_rbsp& SPS,
                                      const Tbuffering_period& Record);

}  // namespace velarin
