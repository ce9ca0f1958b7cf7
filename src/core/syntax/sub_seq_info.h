// sub_seq_info( ) SEI (payloadType 10): the sub-sequence a picture belongs to.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// Every field is held as uint32_t whatever its coded width; Parse_sub_seq_info fills the record
// from the reader and Update_TreeView_sub_seq_info lists it under Parent.
struct Tsub_seq_info {
  uint32_t sub_seq_layer_num;
  uint32_t sub_seq_id;
  uint32_t first_ref_pic_flag;
  uint32_t leading_non_ref_pic_flag;
  uint32_t last_pic_flag;
  uint32_t sub_seq_frame_num_flag;
  uint32_t sub_seq_frame_num;
};

void Parse_sub_seq_info(TBitStream4& Reader, Tsub_seq_info& Record);
void Update_TreeView_sub_seq_info(TSyntaxTree& Tree, TNodeId Parent, const Tsub_seq_info& Record);

}  // namespace velarin
