/*
 * Parses the layer_dependency_change SEI into a fixed-size record and writes that record into the
 * syntax tree. The parse first reads the layer count and stops when it exceeds
 * kMaxDependencyChangeLayers. Otherwise each layer reads its id and a flag, then either a list of
 * dependent-layer deltas or a single source-layer delta. The tree view repeats the same count
 * test, so it never indexes layers that the parse did not store. It shows at most 8 layers and
 * passes a cap of 4 dependent deltas per layer to ShowCut.
 */
#include "syntax/layer_dependency_change.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {
// Only the first 8 layers get their own node; the last shown node then carries "..." when more
// exist.
constexpr uint32_t kShownLayers = 8;
// Cap on the dependent-layer deltas shown per layer, passed to ShowCut.
constexpr uint32_t kShown = 4;
}  // namespace

void Parse_layer_dependency_change(TBitStream4& Reader, Tlayer_dependency_change& Record) {
  TOverflowLog overflow = TOverflowLog::Sei("layer_dependency_change");
  Tlayer_dependency_change& r = Record;
  r.num_layers_minus1 = Reader.Read_ue();
  // The count is formed in 64 bits so that a num_layers_minus1 of 0xFFFFFFFF gives 2^32 rather
  // than wrapping to 0; when Check reports overflow, every per-layer array is left as it was.
  if (overflow.Check(uint64_t{r.num_layers_minus1} + 1, kMaxDependencyChangeLayers, "num_layers_minus1")) return;
  for (uint32_t i = 0; i <= r.num_layers_minus1; ++i) {
    r.layer_id[i] = Reader.Read_ue();
    r.layer_dependency_info_present_flag[i] = Reader.Read1BitDW();
    if (r.layer_dependency_info_present_flag[i] != 0) {
      r.num_directly_dependent_layers[i] = Reader.Read_ue();
      // The count and the array row go to ReadUeList together; as the header states, deltas beyond
      // kMaxChangedDependentLayers are read and dropped.
      ReadUeList(Reader, r.num_directly_dependent_layers[i], r.directly_dependent_layer_id_delta_minus1[i], overflow,
                 "num_directly_dependent_layers");
    } else {
      r.layer_dependency_info_src_layer_id_delta_minus1[i] = Reader.Read_ue();
    }
  }
}

void Update_TreeView_layer_dependency_change(TSyntaxTree& Tree, TNodeId Parent,
                                             const Tlayer_dependency_change& Record) {
  const Tlayer_dependency_change& r = Record;
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("num_layers_minus1", r.num_layers_minus1, kVariableBits);
  // The same 64-bit count as the parse, so both sides agree on whether the record was cut.
  const uint64_t layers = uint64_t{r.num_layers_minus1} + 1;
  if (layers > kMaxDependencyChangeLayers) {
    // Marks a payload the parse ended after num_layers_minus1; the layer arrays hold nothing from
    // this message.
    P.Node("...");
    return;
  }
  // For example, 2048 layers gives shown = 8, and 3 layers gives shown = 3.
  const uint32_t shown = static_cast<uint32_t>(std::min<uint64_t>(layers, kShownLayers));
  for (uint32_t i = 0; i < shown; ++i) {
    TTreeWriter L = P.Under(P.Node("Layer [" + std::to_string(i) + "]"));
    L.Element(IndexedName("layer_id", i), r.layer_id[i], kVariableBits);
    L.Flag(IndexedName("layer_dependency_info_present_flag", i), r.layer_dependency_info_present_flag[i]);
    if (r.layer_dependency_info_present_flag[i] != 0) {
      L.Element(IndexedName("num_directly_dependent_layers", i), r.num_directly_dependent_layers[i], kVariableBits);
      ShowCut(L, r.num_directly_dependent_layers[i], kShown, [&](uint32_t j) {
        L.Element(IndexedName(IndexedName("directly_dependent_layer_id_delta_minus1", i), j),
                  r.directly_dependent_layer_id_delta_minus1[i][j], kVariableBits);
      });
    } else {
      L.Element(IndexedName("layer_dependency_info_src_layer_id_delta_minus1", i),
                r.layer_dependency_info_src_layer_id_delta_minus1[i], kVariableBits);
    }
    // With 10 layers, shown is 8, so "..." goes under the node of layer 7 only.
    if (i + 1 == shown && layers > shown) L.Node("...");
  }
}

}  // namespace velarin
