// slice_layer_without_partitioning_rbsp( ) (nal_unit_type 1, 5 and 19): the
// slice header; slice data are not decoded.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/slice_header.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tslice_data {};

struct Tslice_layer_without_partitioning_rbsp {
  Tslice_header slice_header;
  Tslice_data slice_data;
};

bool Parse_slice_layer_without_partitioning_rbsp(TBitStream4& Reader, Tslice_layer_without_partitioning_rbsp& Record,
                                                 const Tseq_parameter_set_rbsp& SPS, uint32_t nal_ref_idc,
                                                 uint32_t nal_unit_type, const Tpic_parameter_set_rbsp& PPS);
// Adds the slice header's nodes under Parent and no node of its own.
bool Update_TreeView_slice_layer_without_partitioning_rbsp(TSyntaxTree& Tree, TNodeId Parent,
                                                           const Tslice_layer_without_partitioning_rbsp& Record,
                                                           uint32_t nal_ref_idc, uint32_t nal_unit_type,
                                                           const Tpic_parameter_set_rbsp& PPS,
                                                           const Tseq_parameter_set_rbsp& SPS);

}  // namespace velarin
