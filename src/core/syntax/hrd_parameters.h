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

// True when cpb_cnt_minus1 exceeded the arrays: the parse stopped right after it
// and nothing further of the record (or of an enclosing structure) was read.
bool IsCut_hrd_parameters(const Thrd_parameters& Record);
// BitRate and CpbSize of one CPB in bits/sec and bits (exact: at most 2^53).
uint64_t HrdBitRate(const Thrd_parameters& Record, uint32_t Index);
uint64_t HrdCpbSize(const Thrd_parameters& Record, uint32_t Index);

}  // namespace velarin
