// slice_data_partition_a_layer_rbsp( ) (nal_unit_type 2): the slice header and
// the slice_id that partitions B and C name; slice data are not decoded.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/slice_header.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tslice_data_partition_a_layer_rbsp {
  Tslice_header slice_header;
  uint32_t slice_id = 0;
};

bool Parse_slice_data_partition_a_layer_rbsp(TBitStream4& Reader, Tslice_data_partition_a_layer_rbsp& Record,
                                             const Tseq_parameter_set_rbsp& SPS, uint32_t nal_ref_idc,
                                             uint32_t nal_unit_type, const Tpic_parameter_set_rbsp& PPS);
// Adds the slice header's nodes and slice_id under Parent (the structure node).
bool Update_TreeView_slice_data_partition_a_layer_rbsp(TSyntaxTree& Tree, TNodeId Parent,
                                                       const Tslice_data_partition_a_layer_rbsp& Record,
                                                       uint32_t nal_ref_idc, uint32_t nal_unit_type,
                                                       const Tpic_parameter_set_rbsp& PPS,
                                                       const Tseq_parameter_set_rbsp& SPS);

}  // namespace velarin
