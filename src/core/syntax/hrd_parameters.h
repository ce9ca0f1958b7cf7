// hrd_parameters( ): the hypothetical reference decoder of the VUI (and of the
// SVC and MVC VUI extensions and the SEI presenters).
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// cpb_cnt_minus1 is 0..31.
constexpr uint32_t kMaxCpbCount = 32;

struct Thrd_parameters {
  uint32_t cpb_cnt_minus1;
  uint32_t bit_rate_scale;
  uint32_t cpb_size_scale;
  uint32_t bit_rate_value_minus1[kMaxCpbCount];
  uint32_t cpb_size_value_minus1[kMaxCpbCount];
  uint32_t cbr_flag[kMaxCpbCount];
  uint32_t initial_cpb_removal_delay_length_minus1;
  uint32_t cpb_removal_delay_length_minus1;
  uint32_t dpb_output_delay_length_minus1;
  uint32_t time_offset_length;
};

bool Parse_hrd_parameters(TBitStream4& Reader, Thrd_parameters& Record);
bool Update_TreeView_hrd_parameters(TSyntaxTree& Tree, TNodeId Parent, const Thrd_parameters& Record);

}  // namespace velarin
