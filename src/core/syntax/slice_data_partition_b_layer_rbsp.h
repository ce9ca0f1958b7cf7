// slice_data_partition_b_layer_rbsp( ) (nal_unit_type 3) and
// slice_data_partition_c_layer_rbsp( ) (nal_unit_type 4), whose syntax is the
// same: the slice_id of the partition A they complete, the colour plane and
// the redundant picture count; slice data are not decoded.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tslice_data_partition_b_layer_rbsp {
  uint32_t slice_id = 0;
  uint32_t colour_plane_id = 0;    // with separate_colour_plane_flag 1
  uint32_t redundant_pic_cnt = 0;  // with redundant_pic_cnt_present_flag 1
};
using Tslice_data_partition_c_layer_rbsp = Tslice_data_partition_b_layer_rbsp;

void Parse_slice_data_partition_b_layer_rbsp(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS,
                                             const Tpic_parameter_set_rbsp& PPS,
                                             Tslice_data_partition_b_layer_rbsp& Record);
// Adds the partition's elements under Parent (its structure node).
void Update_TreeView_slice_data_partition_b_layer_rbsp(TSyntaxTree& Tree, TNodeId Parent,
                                                       const Tseq_parameter_set_rbsp& SPS,
                                                       const Tpic_parameter_set_rbsp& PPS,
                                                       const Tslice_data_partition_b_layer_rbsp& Record);

}  // namespace velarin
