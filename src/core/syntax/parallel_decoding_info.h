// parallel_decoding_info( ) SEI (payloadType 36): decoding delays of inter-view
// references, per view of the subset SPS.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/nal_unit_header_mvc_extension.h"
#include "syntax/subset_seq_parameter_set_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxPdiViews = 1024;
constexpr uint32_t kMaxPdiRefs = 16;

struct Tparallel_decoding_info {
  uint32_t seq_parameter_set_id;
  // First index: view index (from 1); second: reference.
  uint32_t pdi_init_delay_anchor_minus2_l0[kMaxPdiViews][kMaxPdiRefs];
  uint32_t pdi_init_delay_anchor_minus2_l1[kMaxPdiViews][kMaxPdiRefs];
  uint32_t pdi_init_delay_non_anchor_minus2_l0[kMaxPdiViews][kMaxPdiRefs];
  uint32_t pdi_init_delay_non_anchor_minus2_l1[kMaxPdiViews][kMaxPdiRefs];
};

// Reads nothing without a subset SPS or an MVC header extension. Views beyond
// the subset SPS's arrays end the payload; references beyond 16 per list are
// read and dropped (one log line).
void Parse_parallel_decoding_info(TBitStream4& Reader, const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                                  const Tnal_unit_header_mvc_extension* MvcHeader, Tparallel_decoding_info& Record);
void Update_TreeView_parallel_decoding_info(TSyntaxTree& Tree, TNodeId Parent,
                                            const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                                            const Tnal_unit_header_mvc_extension* MvcHeader,
                                            const Tparallel_decoding_info& Record);

}  // namespace velarin
