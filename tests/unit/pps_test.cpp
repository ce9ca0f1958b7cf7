#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parameter_set_test_support.h"
#include "syntax/pic_parameter_set_rbsp.h"

namespace velarin {
namespace {

using test::CountTexts;
using test::TBitWriter;
using test::TLogCapture;
using test::TRbspReader;

// The fields after the slice groups up to redundant_pic_cnt_present_flag.
TBitWriter& PpsMiddle(TBitWriter& w, uint32_t weighted_bipred_idc = 2) {
  return w.ue(2).ue(0).flag(true).u(2, weighted_bipred_idc).se(-3).se(0).se(-2).flag(true).flag(false).flag(false);
}

// The record is large (32 KiB of slice group ids): keep it off the stack.
struct TParsedPps {
  TParsedPps(const TBitWriter& w, uint32_t chroma_format_idc) : on(w.data()) {
    parsed = Parse_pic_parameter_set_rbsp(on.reader, chroma_format_idc, *record);
    root = tree.AddChild(kNoNode, "NAL");
    shown = Update_TreeView_pic_parameter_set_rbsp(tree, root, chroma_format_idc, *record);
  }
  const std::vector<std::string> texts() const { return tree.DepthFirstTexts(); }
  TRbspReader on;
  std::unique_ptr<Tpic_parameter_set_rbsp> record = std::make_unique<Tpic_parameter_set_rbsp>();
  TSyntaxTree tree;
  TNodeId root = kNoNode;
  bool parsed = false;
  bool shown = false;
};

TEST(PpsTree, WithoutTheOptionalTail) {
  TBitWriter w;
  w.ue(1).ue(0).flag(true).flag(false).ue(0);
  PpsMiddle(w).trailing();
  TLogCapture log;
  TParsedPps pps(w, 1);
  ASSERT_TRUE(pps.parsed);
  EXPECT_TRUE(pps.shown);
  EXPECT_FALSE(pps.record->_more_rbsp_data);
  EXPECT_EQ(pps.tree.ToText(), R"(NAL
  pic_parameter_set_rbsp( )
    pic_parameter_set_id                           : 1 (v bits)
    seq_parameter_set_id                           : 0 (v bits)
    entropy_coding_mode_flag                       : 1 [True] (1 bit)
    bottom_field_pic_order_in_frame_present_flag   : 0 [False] (1 bit)
    num_slice_groups_minus1                        : 0 (v bits)
    num_ref_idx_l0_default_active_minus1           : 2 (v bits)
    num_ref_idx_l1_default_active_minus1           : 0 (v bits)
    weighted_pred_flag                             : 1 [True] (1 bit)
    weighted_bipred_idc                            : 2 [Implicit] (2 bits)
    pic_init_qp_minus26                            : -3 (v bits)
    pic_init_qs_minus26                            : 0 (v bits)
    chroma_qp_index_offset                         : -2 (v bits)
    deblocking_filter_control_present_flag         : 1 [True] (1 bit)
    constrained_intra_pred_flag                    : 0 [False] (1 bit)
    redundant_pic_cnt_present_flag                 : 0 [False] (1 bit)
    rbsp_trailing_bits( )
)");
  EXPECT_TRUE(pps.tree.Expanded(pps.tree.Children(pps.root)[0]));
  EXPECT_EQ(pps.record->SliceGroupChangeRate, 1);
  EXPECT_EQ(pps.on.reader.ByteIndex(), pps.on.size);
  EXPECT_TRUE(log.Lines.empty());
}

std::string Repeat(const std::string& line, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line;
  return out;
}

TEST(PpsTree, TailWithScalingLists) {
  TBitWriter w;
  w.ue(0).ue(0).flag(false).flag(true).ue(0);
  PpsMiddle(w, 3);
  w.flag(true).flag(true);  // transform_8x8_mode_flag, pic_scaling_matrix_present_flag
  w.flag(true).se(-8);      // list 0 ends at once
  for (int i = 1; i < 7; ++i) w.flag(false);
  w.flag(true);  // list 7: 64 entries
  for (int i = 0; i < 64; ++i) w.se(1);
  w.se(-5).trailing();
  TParsedPps pps(w, 1);
  ASSERT_TRUE(pps.parsed);
  std::string expected = R"(NAL
  pic_parameter_set_rbsp( )
    pic_parameter_set_id                           : 0 (v bits)
    seq_parameter_set_id                           : 0 (v bits)
    entropy_coding_mode_flag                       : 0 [False] (1 bit)
    bottom_field_pic_order_in_frame_present_flag   : 1 [True] (1 bit)
    num_slice_groups_minus1                        : 0 (v bits)
    num_ref_idx_l0_default_active_minus1           : 2 (v bits)
    num_ref_idx_l1_default_active_minus1           : 0 (v bits)
    weighted_pred_flag                             : 1 [True] (1 bit)
    weighted_bipred_idc                            : 3 [ ] (2 bits)
    pic_init_qp_minus26                            : -3 (v bits)
    pic_init_qs_minus26                            : 0 (v bits)
    chroma_qp_index_offset                         : -2 (v bits)
    deblocking_filter_control_present_flag         : 1 [True] (1 bit)
    constrained_intra_pred_flag                    : 0 [False] (1 bit)
    redundant_pic_cnt_present_flag                 : 0 [False] (1 bit)
    transform_8x8_mode_flag                        : 1 [True] (1 bit)
    pic_scaling_matrix_present_flag                : 1 [True] (1 bit)
    pic_scaling_list_present_flag[0:Sl_4x4_Intra_Y] : 1 [True] (1 bit)
)";
  expected += Repeat("      delta_scale\n", 16);
  expected += R"(    pic_scaling_list_present_flag[1:Sl_4x4_Intra_Cb] : 0 [False] (1 bit)
    pic_scaling_list_present_flag[2:Sl_4x4_Intra_Cr] : 0 [False] (1 bit)
    pic_scaling_list_present_flag[3:Sl_4x4_Inter_Y] : 0 [False] (1 bit)
    pic_scaling_list_present_flag[4:Sl_4x4_Inter_Cb] : 0 [False] (1 bit)
    pic_scaling_list_present_flag[5:Sl_4x4_Inter_Cr] : 0 [False] (1 bit)
    pic_scaling_list_present_flag[6:Sl_8x8_Intra_Y] : 0 [False] (1 bit)
    pic_scaling_list_present_flag[7:Sl_8x8_Inter_Y] : 1 [True] (1 bit)
)";
  expected += Repeat("      delta_scale\n", 64);
  expected += R"(    second_chroma_qp_index_offset                  : -5 (v bits)
    rbsp_trailing_bits( )
)";
  EXPECT_EQ(pps.tree.ToText(), expected);
  EXPECT_TRUE(pps.record->_more_rbsp_data);
  EXPECT_EQ(pps.record->scaling_list.delta_scale[63], 1);
  EXPECT_EQ(pps.record->second_chroma_qp_index_offset, -5);
  EXPECT_STREQ(GetWeightedBipredName(0), "Default");
  EXPECT_STREQ(GetWeightedBipredName(1), "Explicit");
}

// The number of list flags follows chroma_format_idc and transform_8x8_mode_flag;
// second_chroma_qp_index_offset after them proves the parse took exactly that many.
TEST(PpsTree, ScalingListFlagCount) {
  struct Row {
    uint32_t chroma_format_idc;
    bool transform_8x8;
    int flags;
    const char* last;
  };
  const Row rows[] = {
      {3, true, 12, "pic_scaling_list_present_flag[11:Sl_8x8_Inter_Cr] : 0 [False] (1 bit)"},
      {1, true, 8, "pic_scaling_list_present_flag[7:Sl_8x8_Inter_Y] : 0 [False] (1 bit)"},
      {0, true, 8, "pic_scaling_list_present_flag[7:Sl_8x8_Inter_Y] : 0 [False] (1 bit)"},
      {3, false, 6, "pic_scaling_list_present_flag[5:Sl_4x4_Inter_Cr] : 0 [False] (1 bit)"},
  };
  for (const Row& row : rows) {
    TBitWriter w;
    w.ue(0).ue(0).flag(false).flag(false).ue(0);
    PpsMiddle(w);
    w.flag(row.transform_8x8).flag(true);
    for (int i = 0; i < row.flags; ++i) w.flag(false);
    w.se(7).trailing();
    TParsedPps pps(w, row.chroma_format_idc);
    ASSERT_TRUE(pps.parsed);
    EXPECT_EQ(pps.record->second_chroma_qp_index_offset, 7) << row.flags;
    const auto texts = pps.texts();
    int shown = 0;
    for (const std::string& t : texts) shown += t.rfind("pic_scaling_list_present_flag[", 0) == 0;
    EXPECT_EQ(shown, row.flags);
    EXPECT_EQ(texts[texts.size() - 3], row.last);
  }
}

TEST(PpsSliceGroups, MapTypes) {
  struct Row {
    uint32_t num_slice_groups_minus1, map_type;
    std::vector<uint32_t> values;  // ue(v) values after the map type
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {1,
       0,
       {10, 20},
       {"run_length_minus1[0]                           : 10 (v bits)",
        "run_length_minus1[1]                           : 20 (v bits)"}},
      {1, 1, {}, {}},
      {2,
       2,
       {1, 2, 3, 4},
       {"top_left[0]                                    : 1 (v bits)",
        "bottom_right[0]                                : 2 (v bits)",
        "top_left[1]                                    : 3 (v bits)",
        "bottom_right[1]                                : 4 (v bits)"}},
      {1, 7, {}, {}},
  };
  for (const Row& row : rows) {
    TBitWriter w;
    w.ue(0).ue(0).flag(false).flag(false).ue(row.num_slice_groups_minus1).ue(row.map_type);
    for (uint32_t v : row.values) w.ue(v);
    PpsMiddle(w).trailing();
    TParsedPps pps(w, 1);
    ASSERT_TRUE(pps.parsed);
    EXPECT_EQ(pps.record->num_ref_idx_l0_default_active_minus1, 2u) << row.map_type;
    const auto texts = pps.texts();
    std::vector<std::string> between(texts.begin() + 8,
                                     texts.begin() + 8 + static_cast<ptrdiff_t>(row.expected.size()));
    EXPECT_EQ(texts[7],
              "slice_group_map_type                           : " + std::to_string(row.map_type) + " (v bits)");
    EXPECT_EQ(between, row.expected) << row.map_type;
    EXPECT_EQ(texts[8 + row.expected.size()], "num_ref_idx_l0_default_active_minus1           : 2 (v bits)");
  }
}

TEST(PpsSliceGroups, ChangingMapTypesDeriveTheRate) {
  for (uint32_t map_type : {3u, 4u, 5u}) {
    TBitWriter w;
    w.ue(0).ue(0).flag(false).flag(false).ue(1).ue(map_type).flag(true).ue(41);
    PpsMiddle(w).trailing();
    TParsedPps pps(w, 1);
    ASSERT_TRUE(pps.parsed);
    EXPECT_EQ(pps.record->SliceGroupChangeRate, 42);
    const auto texts = pps.texts();
    EXPECT_EQ(texts[8], "slice_group_change_direction_flag              : 1 [True] (1 bit)");
    EXPECT_EQ(texts[9], "slice_group_change_rate_minus1                 : 41 (v bits)");
  }
}

TEST(PpsSliceGroups, ExplicitMapOf99TwoBitIds) {
  TBitWriter w;
  w.ue(0).ue(0).flag(false).flag(false).ue(3).ue(6).ue(98);
  for (int i = 0; i < 99; ++i) w.u(2, i % 4);
  PpsMiddle(w).trailing();
  TLogCapture log;
  TParsedPps pps(w, 1);
  ASSERT_TRUE(pps.parsed);
  EXPECT_EQ(pps.record->slice_group_id[97], 1);
  EXPECT_EQ(pps.record->slice_group_id[98], 2);
  EXPECT_EQ(pps.record->num_ref_idx_l0_default_active_minus1, 2u);
  const auto texts = pps.texts();
  int ids = 0;
  for (const std::string& t : texts) ids += t.rfind("slice_group_id[", 0) == 0;
  EXPECT_EQ(ids, 99);
  EXPECT_EQ(texts[8], "pic_size_in_map_units_minus1                   : 98 (v bits)");
  EXPECT_EQ(texts[9 + 98], "slice_group_id[98]                             : 2 (v bits)");
  EXPECT_TRUE(log.Lines.empty());
}

TEST(PpsSliceGroups, OneGroupWithExplicitMapReadsZeroBitIds) {
  // Map type 6 needs num_slice_groups_minus1 > 0 to be read at all; with 2
  // groups the ids are 1 bit, with 8 groups 3 bits.
  for (const auto& [groups_minus1, bits] : {std::pair{1u, 1}, std::pair{7u, 3}}) {
    TBitWriter w;
    w.ue(0).ue(0).flag(false).flag(false).ue(groups_minus1).ue(6).ue(2);
    for (int i = 0; i < 3; ++i) w.u(bits, groups_minus1);
    PpsMiddle(w).trailing();
    TParsedPps pps(w, 1);
    ASSERT_TRUE(pps.parsed);
    EXPECT_EQ(pps.record->slice_group_id[2], groups_minus1);
    EXPECT_EQ(pps.record->num_ref_idx_l0_default_active_minus1, 2u);
  }
}

TEST(PpsCapacity, SliceGroupCount) {
  {
    TBitWriter w;
    w.ue(0).ue(0).flag(false).flag(false).ue(7).ue(0);
    for (int i = 0; i < 8; ++i) w.ue(100 + i);
    PpsMiddle(w).trailing();
    TLogCapture log;
    TParsedPps pps(w, 1);
    ASSERT_TRUE(pps.parsed);
    EXPECT_EQ(pps.record->run_length_minus1[7], 107u);
    EXPECT_EQ(CountTexts(pps.tree, "run_length_minus1[7]                           : 107 (v bits)"), 1);
    EXPECT_TRUE(log.Lines.empty());
  }
  TBitWriter w;
  w.ue(0).ue(0).flag(false).flag(false).ue(8).ue(0);
  for (int i = 0; i < 9; ++i) w.ue(100 + i);
  PpsMiddle(w).trailing();
  TLogCapture log;
  TParsedPps pps(w, 1);
  EXPECT_FALSE(pps.parsed);
  EXPECT_TRUE(pps.shown);
  EXPECT_EQ(log.Lines, std::vector<std::string>{
                           "tsv: Error in Parse_pic_parameter_set_rbsp - num_slice_groups_minus1 out of range."});
  EXPECT_EQ(pps.record->num_slice_groups_minus1, 8u);
  EXPECT_EQ(pps.record->slice_group_map_type, 0u);  // not read
  EXPECT_TRUE(IsCut_pic_parameter_set_rbsp(*pps.record));
  const auto texts = pps.texts();
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[6], "num_slice_groups_minus1                        : 8 (v bits)");
  EXPECT_EQ(texts[7], "...");
}

TEST(PpsCapacity, SliceGroupIdCount) {
  auto build = [](uint32_t pic_size_in_map_units_minus1) {
    TBitWriter w;
    w.ue(0).ue(0).flag(false).flag(false).ue(1).ue(6).ue(pic_size_in_map_units_minus1);
    for (uint32_t i = 0; i <= pic_size_in_map_units_minus1; ++i) w.flag(i == pic_size_in_map_units_minus1);
    return PpsMiddle(w).trailing();
  };
  {
    TParsedPps pps(build(32767), 1);
    ASSERT_TRUE(pps.parsed);
    EXPECT_EQ(pps.record->slice_group_id[32766], 0);
    EXPECT_EQ(pps.record->slice_group_id[32767], 1);
    EXPECT_EQ(pps.record->num_ref_idx_l0_default_active_minus1, 2u);
    EXPECT_EQ(CountTexts(pps.tree, "slice_group_id[32767]                          : 1 (v bits)"), 1);
  }
  TLogCapture log;
  TParsedPps pps(build(32768), 1);
  EXPECT_FALSE(pps.parsed);
  EXPECT_EQ(log.Lines, std::vector<std::string>{
                           "tsv: Error in Parse_pic_parameter_set_rbsp - pic_size_in_map_units_minus1 out of range."});
  EXPECT_EQ(pps.record->pic_size_in_map_units_minus1, 32768u);
  EXPECT_EQ(pps.record->slice_group_id[0], 0);  // not read
  const auto texts = pps.texts();
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[8], "pic_size_in_map_units_minus1                   : 32768 (v bits)");
  EXPECT_EQ(texts[9], "...");
}

TEST(PpsTruncated, EveryPrefixAndZerosParseWithoutHarm) {
  TBitWriter w;
  w.ue(3).ue(1).flag(true).flag(true).ue(3).ue(6).ue(20);
  for (int i = 0; i < 21; ++i) w.u(2, 3);
  PpsMiddle(w);
  w.flag(true).flag(true).flag(true).se(-8);
  for (int i = 1; i < 12; ++i) w.flag(i == 11);
  for (int i = 0; i < 64; ++i) w.se(0);
  w.se(4).trailing();
  const std::vector<uint8_t> full = w.data();
  TParsedPps whole(w, 3);
  ASSERT_TRUE(whole.parsed);
  EXPECT_EQ(whole.record->second_chroma_qp_index_offset, 4);
  for (size_t n = 1; n < full.size(); ++n) {
    TLogCapture log;
    TRbspReader on(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
    auto record = std::make_unique<Tpic_parameter_set_rbsp>();
    EXPECT_TRUE(Parse_pic_parameter_set_rbsp(on.reader, 3, *record)) << n;
    TSyntaxTree tree;
    EXPECT_TRUE(Update_TreeView_pic_parameter_set_rbsp(tree, kNoNode, 3, *record)) << n;
    EXPECT_EQ(tree.DepthFirstTexts().back(), "rbsp_trailing_bits( )") << n;
  }
  TRbspReader zeros(std::vector<uint8_t>(4, 0));
  auto record = std::make_unique<Tpic_parameter_set_rbsp>();
  EXPECT_TRUE(Parse_pic_parameter_set_rbsp(zeros.reader, 1, *record));
  EXPECT_EQ(record->SliceGroupChangeRate, 1);
}

}  // namespace
}  // namespace velarin
