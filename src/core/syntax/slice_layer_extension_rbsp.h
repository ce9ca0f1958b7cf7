// slice_layer_extension_rbsp( ) (nal_unit_type 20): the scalable slice header
// of an SVC slice or the slice header of an MVC view component; slice data are
// not decoded.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/nal_unit_header_svc_extension.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_svc_extension.h"
#include "syntax/slice_header.h"
#include "syntax/slice_header_in_scalable_extension.h"
#include "syntax/slice_layer_without_partitioning_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tslice_layer_extension_rbsp {
  Tslice_header_in_scalable_extension slice_header_in_scalable_extension;
  Tslice_header slice_header;
  Tslice_data slice_data;
};

// svc_extension_flag 1 reads the scalable header with SvcSPS and SvcHeader;
// otherwise the MVC slice header, whose IDR form non_idr_flag of the MVC
// header extension decides.
bool Parse_slice_layer_extension_rbsp(TBitStream4& Reader, uint32_t nal_unit_type, uint32_t nal_ref_idc,
                                      Tslice_layer_extension_rbsp& Record,
                                      const Tseq_parameter_set_svc_extension& SvcSPS,
                                      const Tnal_unit_header_svc_extension& SvcHeader,
                                      const Tpic_parameter_set_rbsp& PPS, const Tseq_parameter_set_rbsp& SPS,
                                      uint32_t svc_extension_flag, uint32_t non_idr_flag);
// Adds "slice_layer_extension_rbsp( )" under Parent with the header tree.
bool Update_TreeView_slice_layer_extension_rbsp(TSyntaxTree& Tree, TNodeId Parent, uint32_t nal_unit_type,
                                                uint32_t nal_ref_idc, const Tslice_layer_extension_rbsp& Record,
                                                const Tseq_parameter_set_svc_extension& SvcSPS,
                                                const Tnal_unit_header_svc_extension& SvcHeader,
                                                const Tpic_parameter_set_rbsp& PPS, const Tseq_parameter_set_rbsp& SPS,
                                                uint32_t svc_extension_flag, uint32_t non_idr_flag);

}  // namespace velarin
