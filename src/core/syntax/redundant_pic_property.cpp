/*
 * Reads and shows the redundant_pic_property SEI, a three-level nest of dependency layers, their
 * quality layers and each quality layer's redundant pictures. Each count is checked against its
 * array before its loop runs. A count that is too large logs once and ends the whole parse, so the
 * rest of the payload stays unread. The tree walk repeats the same nesting and uses Fits to find
 * that point, where it shows "..." and returns.
 */
#include "syntax/redundant_pic_property.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {

// False when a count exceeded its array: the parse stopped at that count.
bool Fits(uint32_t Minus1, uint32_t Capacity) { return uint64_t{Minus1} + 1 <= Capacity; }

}  // namespace

void Parse_redundant_pic_property(TBitStream4& Reader, Tredundant_pic_property& Record) {
  TOverflowLog overflow = TOverflowLog::Sei("redundant_pic_property");
  Tredundant_pic_property& r = Record;
  r.num_dIds_minus1 = Reader.Read_ue();
  // The check comes before the loop, so every index used below stays inside the arrays. For
  // example, a num_dIds_minus1 of 8 means 9 layers against 8 slots, so the parse returns here.
  if (overflow.Check(uint64_t{r.num_dIds_minus1} + 1, kMaxRedundantDIds, "num_dIds_minus1")) return;
  for (uint32_t i = 0; i <= r.num_dIds_minus1; ++i) {
    r.dependency_id[i] = Reader.Read3BitsDW();
    r.num_qIds_minus1[i] = Reader.Read_ue();
    // A true result returns from the whole function, not only from this layer, and drops the
    // layers after it as well.
    if (overflow.Check(uint64_t{r.num_qIds_minus1[i]} + 1, kMaxRedundantQIds, "num_qIds_minus1")) return;
    for (uint32_t j = 0; j <= r.num_qIds_minus1[i]; ++j) {
      r.quality_id[i][j] = Reader.Read4BitsDW();
      r.num_redundant_pics_minus1[i][j] = Reader.Read_ue();
      if (overflow.Check(uint64_t{r.num_redundant_pics_minus1[i][j]} + 1, kMaxRedundantPics,
                         "num_redundant_pics_minus1"))
        return;
      for (uint32_t k = 0; k <= r.num_redundant_pics_minus1[i][j]; ++k) {
        r.redundant_pic_cnt_minus1[i][j][k] = Reader.Read_ue();
        r.pic_match_flag[i][j][k] = Reader.Read1BitDW();
        // The four detail flags are present only when the picture does not match as a whole;
        // otherwise they are not written.
        if (r.pic_match_flag[i][j][k] == 0) {
          r.mb_type_match_flag[i][j][k] = Reader.Read1BitDW();
          r.motion_match_flag[i][j][k] = Reader.Read1BitDW();
          r.residual_match_flag[i][j][k] = Reader.Read1BitDW();
          r.intra_samples_match_flag[i][j][k] = Reader.Read1BitDW();
        }
      }
    }
  }
}

// Must follow the parse exactly: the same nesting, the same flag test and the same cut points.
void Update_TreeView_redundant_pic_property(TSyntaxTree& Tree, TNodeId Parent, const Tredundant_pic_property& Record) {
  const Tredundant_pic_property& r = Record;
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("num_dIds_minus1", r.num_dIds_minus1, kVariableBits);
  // With the same example, 9 layers against 8 slots shows the count, then "...", and nothing more.
  if (!Fits(r.num_dIds_minus1, kMaxRedundantDIds)) {
    P.Node("...");
    return;
  }
  for (uint32_t i = 0; i <= r.num_dIds_minus1; ++i) {
    TTreeWriter D = P.Under(P.Node("Dependency ID[" + std::to_string(i) + "]"));
    D.Element(IndexedName("dependency_id", i), r.dependency_id[i], 3);
    D.Element(IndexedName("num_qIds_minus1", i), r.num_qIds_minus1[i], kVariableBits);
    // A cut at any depth returns from the whole function, because the parse read nothing after
    // that count.
    if (!Fits(r.num_qIds_minus1[i], kMaxRedundantQIds)) {
      D.Node("...");
      return;
    }
    for (uint32_t j = 0; j <= r.num_qIds_minus1[i]; ++j) {
      // name2 and name3 add the loop indices to each field name through IndexedName.
      const auto name2 = [&](const char* base) { return IndexedName(IndexedName(base, i), j); };
      TTreeWriter Q = D.Under(D.Node("Quality ID[" + std::to_string(j) + "]"));
      Q.Element(name2("quality_id"), r.quality_id[i][j], 4);
      Q.Element(name2("num_redundant_pics_minus1"), r.num_redundant_pics_minus1[i][j], kVariableBits);
      if (!Fits(r.num_redundant_pics_minus1[i][j], kMaxRedundantPics)) {
        Q.Node("...");
        return;
      }
      for (uint32_t k = 0; k <= r.num_redundant_pics_minus1[i][j]; ++k) {
        const auto name3 = [&](const char* base) { return IndexedName(name2(base), k); };
        TTreeWriter K = Q.Under(Q.Node("Redundant Pics[" + std::to_string(k) + "]"));
        K.Element(name3("redundant_pic_cnt_minus1"), r.redundant_pic_cnt_minus1[i][j][k], kVariableBits);
        // The detail flags are placed under the pic_match_flag node and shown only in the case
        // where the parse read them.
        TTreeWriter M = K.Under(K.Flag(name3("pic_match_flag"), r.pic_match_flag[i][j][k]));
        if (r.pic_match_flag[i][j][k] == 0) {
          M.Flag(name3("mb_type_match_flag"), r.mb_type_match_flag[i][j][k]);
          M.Flag(name3("motion_match_flag"), r.motion_match_flag[i][j][k]);
          M.Flag(name3("residual_match_flag"), r.residual_match_flag[i][j][k]);
          M.Flag(name3("intra_samples_match_flag"), r.intra_samples_match_flag[i][j][k]);
        }
      }
    }
  }
}

}  // namespace velarin
