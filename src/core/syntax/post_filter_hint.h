// post_filter_hint( ) SEI (payloadType 22): a post-filter of up to 15 x 15
// coefficients per colour component.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kPostFilterComponents = 3;
// filter_hint_size_y and filter_hint_size_x are 1..15.
constexpr uint32_t kMaxFilterHintSize = 15;

struct Tpost_filter_hint {
  uint32_t filter_hint_size_y;
  uint32_t filter_hint_size_x;
  uint32_t filter_hint_type;
  int32_t filter_hint[kPostFilterComponents][kMaxFilterHintSize][kMaxFilterHintSize];  // colour, row, column
  uint32_t additional_extension_flag;
};

// A size beyond the record stops the payload before the coefficients.
void Parse_post_filter_hint(TBitStream4& Reader, Tpost_filter_hint& Record);
void Update_TreeView_post_filter_hint(TSyntaxTree& Tree, TNodeId Parent, const Tpost_filter_hint& Record);

}  // namespace velarin
