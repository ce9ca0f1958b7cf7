// seq_parameter_set_mvc_extension( ) of the subset SPS: the views, their
// inter-view references and the level operation points.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxMvcViews = 1024;
constexpr uint32_t kMaxMvcViewRefs = 16;
constexpr uint32_t kMaxMvcLevels = 1024;
constexpr uint32_t kMaxMvcOperationPoints = 1024;

struct Tseq_parameter_set_mvc_extension {
  uint32_t num_views_minus1;
  uint32_t view_id[kMaxMvcViews];
  uint32_t num_anchor_refs_l0[kMaxMvcViews];
  uint32_t anchor_ref_l0[kMaxMvcViews][kMaxMvcViewRefs];
  uint32_t num_anchor_refs_l1[kMaxMvcViews];
  uint32_t anchor_ref_l1[kMaxMvcViews][kMaxMvcViewRefs];
  uint32_t num_non_anchor_refs_l0[kMaxMvcViews];
  uint32_t non_anchor_ref_l0[kMaxMvcViews][kMaxMvcViewRefs];
  uint32_t num_non_anchor_refs_l1[kMaxMvcViews];
  uint32_t non_anchor_ref_l1[kMaxMvcViews][kMaxMvcViewRefs];
  uint32_t num_level_values_signalled_minus1;
  uint32_t level_idc[kMaxMvcLevels];
  uint32_t num_applicable_ops_minus1[kMaxMvcLevels];
  uint32_t applicable_op_temporal_id[kMaxMvcLevels][kMaxMvcOperationPoints];
  uint32_t applicable_op_num_target_views_minus1[kMaxMvcLevels][kMaxMvcOperationPoints];
  // Every applicable_op_target_view_id read lands here; the last one remains.
  uint32_t temporal_read;
  uint32_t applicable_op_num_views_minus1[kMaxMvcLevels][kMaxMvcOperationPoints];
};

// Views, references, levels and operation points beyond the arrays are read
// on and not stored (one log line). The record must be zero or hold an
// earlier parse: the parse clears only what the counts of that parse reach,
// so reusing the 12 MiB record costs little.
bool Parse_seq_parameter_set_mvc_extension(TBitStream4& Reader, Tseq_parameter_set_mvc_extension& Record);
bool Update_TreeView_seq_parameter_set_mvc_extension(TSyntaxTree& Tree, TNodeId Parent,
                                                     const Tseq_parameter_set_mvc_extension& Record);
// Zeroes every field that a parse can have written, as the counts say.
void Clear_seq_parameter_set_mvc_extension(Tseq_parameter_set_mvc_extension& Record);

}  // namespace velarin
