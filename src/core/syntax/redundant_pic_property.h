// redundant_pic_property( ) SEI (payloadType 33): how redundant pictures of
// each dependency and quality layer match the primary picture.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxRedundantDIds = 8;
constexpr uint32_t kMaxRedundantQIds = 16;
constexpr uint32_t kMaxRedundantPics = 128;

struct Tredundant_pic_property {
  uint32_t num_dIds_minus1;
  uint32_t dependency_id[kMaxRedundantDIds];
  uint32_t num_qIds_minus1[kMaxRedundantDIds];
  uint32_t quality_id[kMaxRedundantDIds][kMaxRedundantQIds];
  uint32_t num_redundant_pics_minus1[kMaxRedundantDIds][kMaxRedundantQIds];
  uint32_t redundant_pic_cnt_minus1[kMaxRedundantDIds][kMaxRedundantQIds][kMaxRedundantPics];
  uint32_t pic_match_flag[kMaxRedundantDIds][kMaxRedundantQIds][kMaxRedundantPics];
  uint32_t mb_type_match_flag[kMaxRedundantDIds][kMaxRedundantQIds][kMaxRedundantPics];
  uint32_t motion_match_flag[kMaxRedundantDIds][kMaxRedundantQIds][kMaxRedundantPics];
  uint32_t residual_match_flag[kMaxRedundantDIds][kMaxRedundantQIds][kMaxRedundantPics];
  uint32_t intra_samples_match_flag[kMaxRedundantDIds][kMaxRedundantQIds][kMaxRedundantPics];
};

// A count beyond its array ends the payload there (one log line).
void Parse_redundant_pic_property(TBitStream4& Reader, Tredundant_pic_property& Record);
void Update_TreeView_redundant_pic_property(TSyntaxTree& Tree, TNodeId Parent, const Tredundant_pic_property& Record);

}  // namespace velarin
