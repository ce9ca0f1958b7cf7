// The structures nested in the slice header, on their own: the weight table
// with chroma and both lists, every memory management operation, and each
// structure at its capacity and one past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "slice_test_support.h"
#include "syntax/dec_ref_pic_marking.h"
#include "syntax/pred_weight_table.h"
#include "syntax/ref_pic_list_modification.h"
#include "syntax/ref_pic_list_mvc_modification.h"

namespace velarin {
namespace {

using test::ChildNames;
using test::TBitWriter;
using test::TLogCapture;
using test::TSliceReader;
using TNames = std::vector<std::string>;

constexpr const char* kGolden_PWT_B_CHROMA =
    R"txt(pred_weight_table( )
  luma_log2_weight_denom                 : 6 (v bits)
  chroma_log2_weight_denom               : 2 (v bits)
  luma_weight_l0( )
    luma_weight_l0_flag[0]                 : 0 [False] (1 bit)
  chroma_weight_l0( )
    chroma_weight_l0_flag[0]               : 1 [True] (1 bit)
      chroma_weight_l0[0,0]                  : 4 (v bits)
      chroma_offset_l0[0,0]                  : -1 (v bits)
      chroma_weight_l0[0,1]                  : -4 (v bits)
      chroma_offset_l0[0,1]                  : 1 (v bits)
  luma_weight_l1( )
    luma_weight_l1_flag[0]                 : 1 [True] (1 bit)
      luma_weight_l1[0]                      : 7 (v bits)
      luma_offset_l1[0]                      : -8 (v bits)
    luma_weight_l1_flag[1]                 : 0 [False] (1 bit)
  chroma_weight_l1( )
    chroma_weight_l1_flag[0]               : 0 [False] (1 bit)
    chroma_weight_l1_flag[1]               : 1 [True] (1 bit)
      chroma_weight_l1[1,0]                  : 0 (v bits)
      chroma_offset_l1[1,0]                  : 2 (v bits)
      chroma_weight_l1[1,1]                  : 3 (v bits)
      chroma_offset_l1[1,1]                  : -3 (v bits)
)txt";

constexpr const char* kGolden_MMCO =
    R"txt(dec_ref_pic_marking( )
  adaptive_ref_pic_marking_mode_flag     : 1 [True] (1 bit)
  memory_management_control_operation[0] : 1 (v bits)
  difference_of_pic_nums_minus1[0]       : 0 (v bits)
  memory_management_control_operation[1] : 2 (v bits)
  long_term_pic_num[1]                   : 4 (v bits)
  memory_management_control_operation[2] : 3 (v bits)
  difference_of_pic_nums_minus1[2]       : 1 (v bits)
  long_term_frame_idx[2]                 : 2 (v bits)
  memory_management_control_operation[3] : 4 (v bits)
  max_long_term_frame_idx_plus1[3]       : 3 (v bits)
  memory_management_control_operation[4] : 5 (v bits)
  memory_management_control_operation[5] : 6 (v bits)
  long_term_frame_idx[5]                 : 1 (v bits)
  memory_management_control_operation[6] : 0 (v bits)
)txt";

TEST(PredWeightTable, BSliceWithChromaShowsBothListsGrouped) {
  TBitWriter w;
  w.ue(6).ue(2);
  w.bits("0").bits("1").se(4).se(-1).se(-4).se(1);                   // list 0, one reference
  w.bits("1").se(7).se(-8).bits("0");                                // list 1, reference 0
  w.bits("0").bits("1").se(0).se(2).se(3).se(-3).ue(17).trailing();  // list 1, reference 1
  TSliceReader on(w);
  Tpred_weight_table table;
  EXPECT_TRUE(Parse_pred_weight_table(on.reader, 1, 0, table, 6, 1));
  EXPECT_EQ(on.reader.Read_ue(), 17u);  // the reader stops right after the table
  TSyntaxTree tree;
  EXPECT_TRUE(Update_TreeView_pred_weight_table(tree, kNoNode, 1, 0, table, 6, 1));
  EXPECT_EQ(tree.ToText(), kGolden_PWT_B_CHROMA);
}

// At 32 references a list is whole; past it the table keeps the 32 that fit,
// logs once and shows "..." in the groups of the cut list.
TEST(PredWeightTable, ListsBeyondThirtyTwoReferencesAreCut) {
  struct TCase {
    uint32_t slice_type, l0_minus1, l1_minus1;
    bool complete;
    uint32_t count1, count2;
  };
  const std::vector<TCase> cases = {
      {0, 31, 0, true, 32, 0},   {0, 32, 0, false, 32, 0}, {0, 0xFFFFFFFF, 0, false, 32, 0},
      {1, 31, 31, true, 32, 32}, {1, 0, 32, false, 1, 32}, {1, 40, 0, false, 32, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.slice_type) + " " + std::to_string(c.l0_minus1) + " " + std::to_string(c.l1_minus1));
    TBitWriter w;
    w.ue(1).ue(1);
    for (int i = 0; i < 2 * 40; ++i) w.bits("1").se(i).se(-i).bits("0");  // luma weights, no chroma weights
    TSliceReader on(w);
    auto table = std::make_unique<Tpred_weight_table>();
    TLogCapture log;
    EXPECT_EQ(Parse_pred_weight_table(on.reader, 1, c.l0_minus1, *table, c.slice_type, c.l1_minus1), c.complete);
    EXPECT_EQ(log.Lines,
              c.complete ? TNames{} : TNames{"tsv: Error in Parse_pred_weight_table - too many references."});
    EXPECT_EQ(table->Count1, c.count1);
    EXPECT_EQ(table->Count2, c.count2);
    EXPECT_EQ(IsComplete(*table, c.l0_minus1, c.slice_type, c.l1_minus1), c.complete);
    EXPECT_EQ(table->luma_weight_l0[c.count1 - 1], static_cast<int32_t>(c.count1 - 1));
    TSyntaxTree tree;
    EXPECT_TRUE(Update_TreeView_pred_weight_table(tree, kNoNode, 1, c.l0_minus1, *table, c.slice_type, c.l1_minus1));
    const TNodeId root = tree.TopLevel().at(0);
    TNames groups = {"luma_log2_weight_denom", "chroma_log2_weight_denom", "luma_weight_l0(", "chroma_weight_l0("};
    const bool l0_cut = c.l0_minus1 >= 32;
    if (c.slice_type == 1 && !l0_cut) groups.insert(groups.end(), {"luma_weight_l1(", "chroma_weight_l1("});
    EXPECT_EQ(ChildNames(tree, root), groups);
    const auto& nodes = tree.Children(root);
    for (size_t g = 2; g < nodes.size(); ++g) {
      const bool list0 = g < 4;
      const uint32_t shown = list0 ? c.count1 : c.count2;
      const bool cut = list0 ? l0_cut : c.l1_minus1 >= 32;
      const auto& entries = tree.Children(nodes[g]);
      ASSERT_EQ(entries.size(), shown + (cut ? 1u : 0u)) << g;
      if (cut) {
        EXPECT_EQ(tree.Text(entries.back()), "...");
      }
    }
  }
}

TEST(DecRefPicMarking, EveryOperationShowsItsOwnElements) {
  TBitWriter w;
  w.bits("1").ue(1).ue(0).ue(2).ue(4).ue(3).ue(1).ue(2).ue(4).ue(3).ue(5).ue(6).ue(1).ue(0).ue(9).trailing();
  TSliceReader on(w);
  auto marking = std::make_unique<Tdec_ref_pic_marking>();
  EXPECT_TRUE(Parse_dec_ref_pic_marking(on.reader, 1, *marking));
  EXPECT_EQ(on.reader.Read_ue(), 9u);
  EXPECT_EQ(marking->Count, 7u);
  TSyntaxTree tree;
  EXPECT_TRUE(Update_TreeView_dec_ref_pic_marking(tree, kNoNode, 1, *marking));
  EXPECT_EQ(tree.ToText(), kGolden_MMCO);
}

TEST(DecRefPicMarking, IdrFormReadsTwoFlagsOnly) {
  TBitWriter w;
  w.bits("10 1").ue(5).trailing();
  TSliceReader on(w);
  auto marking = std::make_unique<Tdec_ref_pic_marking>();
  EXPECT_TRUE(Parse_dec_ref_pic_marking(on.reader, 5, *marking));
  EXPECT_EQ(marking->no_output_of_prior_pics_flag, 1u);
  EXPECT_EQ(marking->long_term_reference_flag, 0u);
  EXPECT_EQ(marking->adaptive_ref_pic_marking_mode_flag, 0u);
  EXPECT_EQ(on.reader.Read1BitDW(), 1u);
  EXPECT_EQ(on.reader.Read_ue(), 5u);
}

TEST(DecRefPicMarking, OperationsBeyondTheRecordAreCut) {
  for (uint32_t operations : {kMaxMemoryManagementOperations - 1, kMaxMemoryManagementOperations}) {
    SCOPED_TRACE(operations);
    TBitWriter w;
    w.bits("1");
    for (uint32_t i = 0; i < operations; ++i) w.ue(4).ue(i);
    w.ue(0).trailing();
    TSliceReader on(w);
    auto marking = std::make_unique<Tdec_ref_pic_marking>();
    TLogCapture log;
    const bool fits = operations < kMaxMemoryManagementOperations;
    EXPECT_EQ(Parse_dec_ref_pic_marking(on.reader, 1, *marking), fits);
    EXPECT_EQ(log.Lines, fits ? TNames{} : TNames{"tsv: Error in Parse_dec_ref_pic_marking - too many operations."});
    EXPECT_EQ(marking->Count, kMaxMemoryManagementOperations);
    EXPECT_EQ(marking->max_long_term_frame_idx_plus1[kMaxMemoryManagementOperations - 2],
              kMaxMemoryManagementOperations - 2);
    EXPECT_EQ(IsComplete(*marking), fits);
    TSyntaxTree tree;
    EXPECT_TRUE(Update_TreeView_dec_ref_pic_marking(tree, kNoNode, 1, *marking));
    const auto& nodes = tree.Children(tree.TopLevel().at(0));
    // the flag, then two nodes per operation 4 and one for the closing 0 or "..."
    ASSERT_EQ(nodes.size(), 1u + 2 * (kMaxMemoryManagementOperations - 1) + 1 + (fits ? 0u : 2u));
    EXPECT_EQ(tree.Text(nodes.back()), fits ? "memory_management_control_operation[1023] : 0 (v bits)" : "...");
  }
}

// Lists of 34 entries (the closing 3 included) fit; one more entry is cut.
TEST(RefPicListModification, ListsBeyondThirtyFourEntriesAreCut) {
  struct TCase {
    uint32_t slice_type;
    int entries_l0, entries_l1;  // entries before the closing 3, -1: flag 0
    bool complete;
    uint32_t count1, count2;
  };
  const std::vector<TCase> cases = {
      {0, 33, -1, true, 34, 0}, {0, 34, -1, false, 34, 0}, {1, -1, 33, true, 0, 34},
      {1, 2, 34, false, 3, 34}, {1, 34, 0, false, 34, 0},  {2, 40, -1, true, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.slice_type) + " " + std::to_string(c.entries_l0) + " " +
                 std::to_string(c.entries_l1));
    TBitWriter w;
    for (int entries : {c.entries_l0, c.entries_l1}) {
      w.flag(entries >= 0);
      for (int i = 0; i < entries; ++i) w.ue(2).ue(static_cast<uint32_t>(i));
      if (entries >= 0) w.ue(3);
    }
    w.trailing();
    TSliceReader on(w);
    Tref_pic_list_modification record;
    TLogCapture log;
    EXPECT_EQ(Parse_ref_pic_list_modification(on.reader, c.slice_type, record), c.complete);
    EXPECT_EQ(log.Lines,
              c.complete ? TNames{} : TNames{"tsv: Error in Parse_ref_pic_list_modification - too many entries."});
    EXPECT_EQ(record.Count1, c.count1);
    EXPECT_EQ(record.Count2, c.count2);
    EXPECT_EQ(IsComplete(record), c.complete);
    TSyntaxTree tree;
    EXPECT_TRUE(Update_TreeView_ref_pic_list_modification(tree, kNoNode, c.slice_type, record));
    const auto& nodes = tree.Children(tree.TopLevel().at(0));
    if (c.slice_type == 2) {
      EXPECT_TRUE(nodes.empty());
      continue;
    }
    EXPECT_EQ(tree.Text(nodes.back()) == "...", !c.complete);
    // a flag per list shown; two nodes per stored entry, then the closing 3 or "..."
    const bool l0_cut = c.entries_l0 >= static_cast<int>(kModificationEntriesPerList);
    size_t expected = 0;
    for (int list = 0; list < (c.slice_type == 1 && !l0_cut ? 2 : 1); ++list) {
      const int entries = list == 0 ? c.entries_l0 : c.entries_l1;
      expected += 1;
      if (entries >= 0) expected += 2 * std::min<size_t>(entries, kModificationEntriesPerList) + 1;
    }
    EXPECT_EQ(nodes.size(), expected);
  }
}

TEST(RefPicListMvcModification, InterViewEntriesAndTheCut) {
  TBitWriter w;
  w.bits("1");
  for (uint32_t i = 0; i < kModificationEntriesPerList + 1; ++i) w.ue(4 + i % 2).ue(i);
  w.ue(3).trailing();
  TSliceReader on(w);
  Tref_pic_list_mvc_modification record;
  TLogCapture log;
  EXPECT_FALSE(Parse_ref_pic_list_mvc_modification(on.reader, 0, record));
  EXPECT_EQ(log.Lines, TNames{"tsv: Error in Parse_ref_pic_list_mvc_modification - too many entries."});
  EXPECT_EQ(record.Count1, kModificationEntriesPerList);
  EXPECT_EQ(record.abs_diff_view_idx_minus1[33], 33u);
  EXPECT_FALSE(IsComplete(record));
  TSyntaxTree tree;
  EXPECT_TRUE(Update_TreeView_ref_pic_list_mvc_modification(tree, kNoNode, 0, record));
  const auto& nodes = tree.Children(tree.TopLevel().at(0));
  ASSERT_EQ(nodes.size(), 1u + 2 * kModificationEntriesPerList + 1);
  EXPECT_EQ(tree.Text(nodes[1]), "modification_of_pic_nums_idc           : 4 (v bits)");
  EXPECT_EQ(tree.Text(nodes[4]), "abs_diff_view_idx_minus1               : 1 (v bits)");
  EXPECT_EQ(tree.Text(nodes.back()), "...");
}

}  // namespace
}  // namespace velarin
