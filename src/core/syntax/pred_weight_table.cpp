/*
 * Reads a slice's explicit weighted-prediction table and shows it as a tree. TWeightList bundles
 * pointers to one list's arrays, so ParseList and ShowList serve L0 and L1 alike. List0 and List1
 * build that bundle from a mutable record for parsing or a const one for showing. List 1 is
 * handled only when slice_type % 5 == 1. At most kMaxWeightedReferences entries per list are
 * stored, and Count1/Count2 record how many were read. A longer list makes the parse return false;
 * IsComplete and the "..." in ShowList report that cut.
 */
#include "syntax/pred_weight_table.h"

#include <algorithm>
#include <string>

#include "log.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {

constexpr int kWidth = 38;

// One list's arrays, so lists 0 and 1 share the reading and the showing (U and
// I are const-qualified for the presenter).
template <class U, class I>
struct TWeightList {
  U* luma_weight_flag;
  I* luma_weight;
  I* luma_offset;
  U* chroma_weight_flag;
  // Each reference index points to a row of two entries, one per chroma component.
  I (*chroma_weight)[2];
  I (*chroma_offset)[2];
};

// Deduces the list's element types (aggregate deduction is not in every compiler yet).
template <class U, class I>
TWeightList<U, I> MakeList(U* Flags, I* Weights, I* Offsets, U* ChromaFlags, I (*ChromaWeights)[2],
                           I (*ChromaOffsets)[2]) {
  return {Flags, Weights, Offsets, ChromaFlags, ChromaWeights, ChromaOffsets};
}

// R may be const-qualified, so a const record yields a TWeightList of const element types, which
// is what ShowList takes.
template <class R>
auto List0(R& r) {
  return MakeList(r.luma_weight_l0_flag,   r.luma_weight_l0,   r.luma_offset_l0,
                     r.chroma_weight_l0_flag, r.chroma_weight_l0, r.chroma_offset_l0);
}
template <class R>
auto List1(R& r) {
  return MakeList(r.luma_weight_l1_flag,   r.luma_weight_l1,   r.luma_offset_l1,
                     r.chroma_weight_l1_flag, r.chroma_weight_l1, r.chroma_offset_l1);
}

// num_ref_idx_active_minus1 + 1 without wrapping at 2^32 - 1.
uint64_t References(uint32_t num_ref_idx_active_minus1) { return uint64_t{num_ref_idx_active_minus1} + 1; }

bool ParseList(TBitStream4& Reader, uint32_t ChromaArrayType, uint32_t num_ref_idx_active_minus1,
               TWeightList<uint32_t, int32_t> List, uint32_t& Count) {
  // The count is computed in 64 bits so that minus1 0xFFFFFFFF gives 2^32 rather than 0. At most
  // the cap is stored; any entries beyond it are never read.
  const uint64_t wanted = References(num_ref_idx_active_minus1);
  const uint32_t stored = static_cast<uint32_t>(std::min<uint64_t>(wanted, kMaxWeightedReferences));
  // Count is the caller's own field, so it holds the number of entries reached even when a read
  // throws part-way.
  for (Count = 0; Count < stored; ++Count) {
    const uint32_t i = Count;
    List.luma_weight_flag[i] = Reader.Read1BitDW();
    if (List.luma_weight_flag[i] != 0) {
      List.luma_weight[i] = Reader.Read_se();
      List.luma_offset[i] = Reader.Read_se();
    }
    // With ChromaArrayType 0 there are no chroma flags or values for any reference.
    if (ChromaArrayType == 0) continue;
    List.chroma_weight_flag[i] = Reader.Read1BitDW();
    if (List.chroma_weight_flag[i] == 0) continue;
    for (int j = 0; j < 2; ++j) {
      List.chroma_weight[i][j] = Reader.Read_se();
      List.chroma_offset[i][j] = Reader.Read_se();
    }
  }
  // Reached after the capped entries are read. The bits of the remaining entries are left
  // unconsumed, so the reader is not at the end of the table.
  if (wanted <= kMaxWeightedReferences) return true;
  Log("tsv: Error in Parse_pred_weight_table - too many references.");
  return false;
}

std::string ChromaName(const std::string& Name, uint32_t i, int j) {
  return Name + "[" + std::to_string(i) + "," + std::to_string(j) + "]";
}

// "luma_weight_lX( )" and "chroma_weight_lX( )" with the stored references;
// answers whether the list was complete.
bool ShowList(TTreeWriter& Out, uint32_t ChromaArrayType, uint32_t num_ref_idx_active_minus1,
              TWeightList<const uint32_t, const int32_t> List, uint32_t Count, const std::string& X) {
  // Count is capped again, so a record with an oversized count never indexes past the arrays.
  const uint32_t shown = std::min(Count, kMaxWeightedReferences);
  const bool cut = References(num_ref_idx_active_minus1) > shown;
  // Both group nodes are created up front. The chroma group stays empty when ChromaArrayType is 0.
  TTreeWriter luma = Out.Under(Out.Node("luma_weight_" + X + "( )"));
  TTreeWriter chroma = Out.Under(Out.Node("chroma_weight_" + X + "( )"));
  for (uint32_t i = 0; i < shown; ++i) {
    const TNodeId flag = luma.Flag(IndexedName("luma_weight_" + X + "_flag", i), List.luma_weight_flag[i]);
    if (List.luma_weight_flag[i] != 0) {
      TTreeWriter values = luma.Under(flag);
      values.Signed(IndexedName("luma_weight_" + X, i), List.luma_weight[i]);
      values.Signed(IndexedName("luma_offset_" + X, i), List.luma_offset[i]);
    }
    if (ChromaArrayType == 0) continue;
    const TNodeId chroma_flag = chroma.Flag(IndexedName("chroma_weight_" + X + "_flag", i), List.chroma_weight_flag[i]);
    if (List.chroma_weight_flag[i] == 0) continue;
    TTreeWriter values = chroma.Under(chroma_flag);
    for (int j = 0; j < 2; ++j) {
      values.Signed(ChromaName("chroma_weight_" + X, i, j), List.chroma_weight[i][j]);
      values.Signed(ChromaName("chroma_offset_" + X, i, j), List.chroma_offset[i][j]);
    }
  }
  if (cut) {
    luma.Node("...");
    // The chroma marker is written only where chroma entries could exist.
    if (ChromaArrayType != 0) chroma.Node("...");
  }
  return !cut;
}

}  // namespace

bool Parse_pred_weight_table(TBitStream4& Reader, uint32_t ChromaArrayType, uint32_t num_ref_idx_l0_active_minus1,
                             Tpred_weight_table& Record, uint32_t slice_type, uint32_t num_ref_idx_l1_active_minus1) {
  try {
    // Zeroing sets Count1 and Count2 to 0, so a list that is never parsed counts as empty.
    Record = {};
    Record.luma_log2_weight_denom = Reader.Read_ue();
    if (ChromaArrayType != 0) Record.chroma_log2_weight_denom = Reader.Read_ue();
    // A cut L0 returns before L1 is read, leaving Count2 at 0.
    if (!ParseList(Reader, ChromaArrayType, num_ref_idx_l0_active_minus1, List0(Record), Record.Count1)) return false;
    if (slice_type % 5 == 1 &&
        !ParseList(Reader, ChromaArrayType, num_ref_idx_l1_active_minus1, List1(Record), Record.Count2))
      return false;
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_pred_weight_table call...");
    return false;
  }
}

// True when L0, and for slice_type % 5 == 1 also L1, was read to its full reference count. The
// comparison is in 64 bits, the same as in the parse.
bool IsComplete(const Tpred_weight_table& Record, uint32_t num_ref_idx_l0_active_minus1, uint32_t slice_type,
                uint32_t num_ref_idx_l1_active_minus1) {
  return References(num_ref_idx_l0_active_minus1) <= Record.Count1 &&
         (slice_type % 5 != 1 || References(num_ref_idx_l1_active_minus1) <= Record.Count2);
}

bool Update_TreeView_pred_weight_table(TSyntaxTree& Tree, TNodeId Parent, uint32_t ChromaArrayType,
                                       uint32_t num_ref_idx_l0_active_minus1, const Tpred_weight_table& Record,
                                       uint32_t slice_type, uint32_t num_ref_idx_l1_active_minus1) {
  try {
    // The table gets its own pred_weight_table( ) node, and every element is written beneath it.
    TTreeWriter out = TTreeWriter(Tree, Parent, kWidth).Under(Tree.AddChild(Parent, "pred_weight_table( )"));
    out.Element("luma_log2_weight_denom", Record.luma_log2_weight_denom, kVariableBits);
    if (ChromaArrayType != 0) out.Element("chroma_log2_weight_denom", Record.chroma_log2_weight_denom, kVariableBits);
    // A cut L0 means L1 was never parsed, so showing stops there. The call still returns true
    // because the tree was built without error.
    if (!ShowList(out, ChromaArrayType, num_ref_idx_l0_active_minus1, List0(Record), Record.Count1, "l0")) return true;
    if (slice_type % 5 == 1)
      ShowList(out, ChromaArrayType, num_ref_idx_l1_active_minus1, List1(Record), Record.Count2, "l1");
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_pred_weight_table call...");
    return false;
  }
}

}  // namespace velarin
