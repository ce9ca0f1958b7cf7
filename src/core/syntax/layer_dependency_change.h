// layer_dependency_change( ) SEI (payloadType 29): new dependencies of layers.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxDependencyChangeLayers = 2048;
constexpr uint32_t kMaxChangedDependentLayers = 256;

struct Tlayer_dependency_change {
  uint32_t num_layers_minus1;
  uint32_t layer_id[kMaxDependencyChangeLayers];
  uint32_t layer_dependency_info_present_flag[kMaxDependencyChangeLayers];
  uint32_t num_directly_dependent_layers[kMaxDependencyChangeLayers];
  uint32_t directly_dependent_layer_id_delta_minus1[kMaxDependencyChangeLayers][kMaxChangedDependentLayers];
  uint32_t layer_dependency_info_src_layer_id_delta_minus1[kMaxDependencyChangeLayers];
};

// More layers than the arrays hold end the payload; dependent layers beyond
// them are read and dropped (one log line).
void Parse_layer_dependency_change(TBitStream4& Reader, Tlayer_dependency_change& Record);
void Update_TreeView_layer_dependency_change(TSyntaxTree& Tree, TNodeId Parent, const Tlayer_dependency_change& Record);

}  // namespace velarin
