// dec_ref_pic_marking_repetition( ) SEI (payloadType 7): the reference marking
// of an earlier picture, repeated.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/dec_ref_pic_marking.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tdec_ref_pic_marking_repetition {
  uint32_t original_idr_flag;
  uint32_t original_frame_num;
  uint32_t original_field_pic_flag;
  uint32_t original_bottom_field_flag;
  Tdec_ref_pic_marking dec_ref_pic_marking;
};

// The repeated marking takes the form of the original picture: the IDR form
// when original_idr_flag is set, the form of other reference pictures otherwise.
void Parse_dec_ref_pic_marking_repetition(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS,
                                          Tdec_ref_pic_marking_repetition& Record);
void Update_TreeView_dec_ref_pic_marking_repetition(TSyntaxTree& Tree, TNodeId Parent,
                                                    const Tseq_parameter_set_rbsp& SPS,
                                                    const Tdec_ref_pic_marking_repetition& Record);

}  // namespace velarin
