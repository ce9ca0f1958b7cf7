// seq_parameter_set_extension_rbsp( ) (nal_unit_type 13): the auxiliary
// (alpha) picture format of a sequence.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// alpha_opaque_value and alpha_transparent_value are bit_depth_aux_minus8 + 9
// bits wide; the reader takes at most 32 bits at once.
constexpr uint32_t kMaxBitDepthAuxMinus8 = 23;

struct Tseq_parameter_set_extension_rbsp {
  uint32_t seq_parameter_set_id;
  uint32_t aux_format_idc;
  uint32_t bit_depth_aux_minus8;
  uint32_t alpha_incr_flag;
  uint32_t alpha_opaque_value;
  uint32_t alpha_transparent_value;
  uint32_t additional_extension_flag;
};

bool Parse_seq_parameter_set_extension_rbsp(TBitStream4& Reader, Tseq_parameter_set_extension_rbsp& Record);
bool Update_TreeView_seq_parameter_set_extension_rbsp(TSyntaxTree& Tree, TNodeId Parent,
                                                      const Tseq_parameter_set_extension_rbsp& Record);
// True when bit_depth_aux_minus8 gave a width the reader cannot take: the parse stopped after it.
bool IsCut_seq_parameter_set_extension_rbsp(const Tseq_parameter_set_extension_rbsp& Record);

}  // namespace velarin
