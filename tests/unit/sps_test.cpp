#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "parameter_set_test_support.h"
#include "syntax/seq_parameter_set_extension_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"

namespace velarin {
namespace {

using test::CountTexts;
using test::TBitWriter;
using test::TLogCapture;
using test::TRbspReader;

std::string Repeat(const std::string& line, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line;
  return out;
}

// Profile, constraint flags (cs0..cs5 as six bits), level and id.
TBitWriter& SpsHead(TBitWriter& w, uint32_t profile_idc, std::string_view constraint_flags, uint32_t level_idc) {
  return w.u(8, profile_idc).bits(constraint_flags).u(2, 0).u(8, level_idc).ue(0);
}

// From log2_max_frame_num_minus4 on, with POC type 2 and a 1920x1088 interlaced picture.
TBitWriter& SpsTail(TBitWriter& w, bool frame_mbs_only = false) {
  w.ue(0).ue(2).ue(1).flag(false).ue(119).ue(33).flag(frame_mbs_only);
  if (!frame_mbs_only) w.flag(true);
  return w.flag(true).flag(true).ue(0).ue(0).ue(0).ue(4).flag(false);
}

struct TParsedSps {
  explicit TParsedSps(const TBitWriter& w) : on(w.data()) {
    parsed = Parse_seq_parameter_set_rbsp(on.reader, record);
    root = tree.AddChild(kNoNode, "NAL");
    shown = Update_TreeView_seq_parameter_set_rbsp(tree, root, record);
  }
  const Tseq_parameter_set_data& data() const { return record.seq_parameter_set_data; }
  TRbspReader on;
  Tseq_parameter_set_rbsp record{};
  TSyntaxTree tree;
  TNodeId root = kNoNode;
  bool parsed = false;
  bool shown = false;
};

TEST(SpsTree, BaselineWithoutChromaFormat) {
  TBitWriter w;
  SpsHead(w, 66, "110100", 11);
  SpsTail(w).trailing();
  TLogCapture log;
  TParsedSps sps(w);
  ASSERT_TRUE(sps.parsed);
  EXPECT_TRUE(sps.shown);
  EXPECT_EQ(sps.tree.ToText(), R"(NAL
  seq_parameter_set_rbsp( )
    seq_parameter_set_data( )
      profile_idc                                      : 66 [Baseline profile] (8 bits)
      constraint_set0_flag                             : 1 [True] (1 bit)
      constraint_set1_flag                             : 1 [True] (1 bit)
      constraint_set2_flag                             : 0 [False] (1 bit)
      constraint_set3_flag                             : 1 [True] (1 bit)
      constraint_set4_flag                             : 0 [False] (1 bit)
      constraint_set5_flag                             : 0 [False] (1 bit)
      reserved_zero_2bits                              : 0 (2 bits)
      level_idc                                        : 11 [Level 1.b] (8 bits)
      seq_parameter_set_id                             : 0 (v bits)
      log2_max_frame_num_minus4                        : 0 (v bits)
      pic_order_cnt_type                               : 2 (v bits)
      max_num_ref_frames                               : 1 (v bits)
      gaps_in_frame_num_value_allowed_flag             : 0 [False] (1 bit)
      pic_width_in_mbs_minus1                          : 119 [1920 pixels] (v bits)
      pic_height_in_map_units_minus1                   : 33 [1088 pixels] (v bits)
      frame_mbs_only_flag                              : 0 [False] (1 bit)
      mb_adaptive_frame_field_flag                     : 1 [True] (1 bit)
      direct_8x8_inference_flag                        : 1 [True] (1 bit)
      frame_cropping_flag                              : 1 [True] (1 bit)
      frame_crop_left_offset                           : 0 (v bits)
      frame_crop_right_offset                          : 0 (v bits)
      frame_crop_top_offset                            : 0 (v bits)
      frame_crop_bottom_offset                         : 4 (v bits)
      vui_parameters_present_flag                      : 0 [False] (1 bit)
)");
  const TNodeId rbsp = sps.tree.Children(sps.root)[0];
  EXPECT_TRUE(sps.tree.Expanded(rbsp));
  EXPECT_TRUE(sps.tree.Expanded(sps.tree.Children(rbsp)[0]));
  const auto& d = sps.data();
  EXPECT_EQ(d.chroma_format_idc, 1u);
  EXPECT_EQ(d.SubWidthC, 2);
  EXPECT_EQ(d.SubHeightC, 2);
  EXPECT_EQ(d.MbWidthC, 8);
  EXPECT_EQ(d.MbHeightC, 8);
  EXPECT_EQ(d.ChromaArrayType, 1u);
  EXPECT_EQ(d.PicWidthInMbs, 120);
  EXPECT_EQ(d.PicWidthInSamplesL, 1920);
  EXPECT_EQ(d.PicWidthInSamplesC, 960);
  EXPECT_EQ(d.PicHeightInMapUnits, 34);
  EXPECT_EQ(d.PicSizeInMapUnits, 120 * 34);
  EXPECT_FALSE(IsCut_seq_parameter_set_data(d));
  EXPECT_EQ(sps.on.reader.ByteIndex(), sps.on.size);  // aligned past the trailing bits
  EXPECT_TRUE(log.Lines.empty());
}

// One known-good SPS, one field changed per row, the node that shows it.
TEST(SpsTree, OneFieldPerRow) {
  struct Row {
    const char* what;
    uint32_t profile_idc;
    const char* constraint_flags;
    uint32_t level_idc;
    bool frame_mbs_only;
    std::string expected;
  };
  const Row rows[] = {
      {"level 1.1 without cs3", 66, "110000", 11, false,
       "level_idc                                        : 11 [Level 1.1] (8 bits)"},
      {"unknown level", 66, "000000", 9, false,
       "level_idc                                        : 9 [Undefined] (8 bits)"},
      {"level 5.2", 77, "000000", 52, false,
       "level_idc                                        : 52 [Level 5.2] (8 bits)"},
      {"progressive height", 77, "000000", 30, true,
       "pic_height_in_map_units_minus1                   : 33 [544 pixels] (v bits)"},
      {"extended profile", 88, "000000", 30, false,
       "profile_idc                                      : 88 [Extended profile] (8 bits)"},
      {"unnamed profile", 67, "000000", 30, false,
       "profile_idc                                      : 67 [Reserved] (8 bits)"},
  };
  for (const Row& row : rows) {
    TBitWriter w;
    SpsHead(w, row.profile_idc, row.constraint_flags, row.level_idc);
    SpsTail(w, row.frame_mbs_only).trailing();
    TParsedSps sps(w);
    EXPECT_TRUE(sps.parsed) << row.what;
    EXPECT_EQ(CountTexts(sps.tree, row.expected), 1) << row.what << "\n" << sps.tree.ToText();
    EXPECT_EQ(CountTexts(sps.tree, "mb_adaptive_frame_field_flag                     : 1 [True] (1 bit)"),
              row.frame_mbs_only ? 0 : 1)
        << row.what;
  }
}

TEST(SpsTree, HighPredictiveWithTwelveScalingListsAndPocCycle) {
  TBitWriter w;
  SpsHead(w, 244, "000000", 40);
  w.ue(3).flag(false).ue(2).ue(2).flag(true).flag(true);  // 4:4:4, bit depths, bypass, matrix
  // List 0 (16 entries) ends at once: -8 makes nextScale 0.
  w.flag(true).se(-8);
  for (int i = 1; i < 11; ++i) w.flag(false);
  // List 11 (64 entries): 64 deltas, the last one 5.
  w.flag(true);
  for (int i = 0; i < 63; ++i) w.se(0);
  w.se(5);
  // POC type 1 with a cycle of two frames.
  w.ue(12).ue(1).flag(true).se(-3).se(7).ue(2).se(-1).se(2);
  w.ue(4).flag(true).ue(21).ue(17).flag(true).flag(false).flag(false).flag(false).trailing();
  TLogCapture log;
  TParsedSps sps(w);
  ASSERT_TRUE(sps.parsed);
  std::string expected = R"(NAL
  seq_parameter_set_rbsp( )
    seq_parameter_set_data( )
      profile_idc                                      : 244 [High 4:4:4 Predictive profile] (8 bits)
      constraint_set0_flag                             : 0 [False] (1 bit)
      constraint_set1_flag                             : 0 [False] (1 bit)
      constraint_set2_flag                             : 0 [False] (1 bit)
      constraint_set3_flag                             : 0 [False] (1 bit)
      constraint_set4_flag                             : 0 [False] (1 bit)
      constraint_set5_flag                             : 0 [False] (1 bit)
      reserved_zero_2bits                              : 0 (2 bits)
      level_idc                                        : 40 [Level 4.0] (8 bits)
      seq_parameter_set_id                             : 0 (v bits)
      chroma_format_idc                                : 3 [4:4:4] (v bits)
      separate_colour_plane_flag                       : 0 [False] (1 bit)
      bit_depth_luma_minus8                            : 2 (v bits)
      bit_depth_chroma_minus8                          : 2 (v bits)
      qpprime_y_zero_transform_bypass_flag             : 1 [True] (1 bit)
      seq_scaling_matrix_present_flag                  : 1 [True] (1 bit)
      seq_scaling_list_present_flag[0:Sl_4x4_Intra_Y]  : 1 [True] (1 bit)
)";
  expected += Repeat("        delta_scale\n", 16);
  expected += R"(      seq_scaling_list_present_flag[1:Sl_4x4_Intra_Cb] : 0 [False] (1 bit)
      seq_scaling_list_present_flag[2:Sl_4x4_Intra_Cr] : 0 [False] (1 bit)
      seq_scaling_list_present_flag[3:Sl_4x4_Inter_Y]  : 0 [False] (1 bit)
      seq_scaling_list_present_flag[4:Sl_4x4_Inter_Cb] : 0 [False] (1 bit)
      seq_scaling_list_present_flag[5:Sl_4x4_Inter_Cr] : 0 [False] (1 bit)
      seq_scaling_list_present_flag[6:Sl_8x8_Intra_Y]  : 0 [False] (1 bit)
      seq_scaling_list_present_flag[7:Sl_8x8_Inter_Y]  : 0 [False] (1 bit)
      seq_scaling_list_present_flag[8:Sl_8x8_Intra_Cb] : 0 [False] (1 bit)
      seq_scaling_list_present_flag[9:Sl_8x8_Inter_Cb] : 0 [False] (1 bit)
      seq_scaling_list_present_flag[10:Sl_8x8_Intra_Cr] : 0 [False] (1 bit)
      seq_scaling_list_present_flag[11:Sl_8x8_Inter_Cr] : 1 [True] (1 bit)
)";
  expected += Repeat("        delta_scale\n", 64);
  expected += R"(      log2_max_frame_num_minus4                        : 12 (v bits)
      pic_order_cnt_type                               : 1 (v bits)
      delta_pic_order_always_zero_flag                 : 1 [True] (1 bit)
      offset_for_non_ref_pic                           : -3 (v bits)
      offset_for_top_to_bottom_field                   : 7 (v bits)
      num_ref_frames_in_pic_order_cnt_cycle            : 2 (v bits)
      offset_for_ref_frame[0]                          : -1 (v bits)
      offset_for_ref_frame[1]                          : 2 (v bits)
      max_num_ref_frames                               : 4 (v bits)
      gaps_in_frame_num_value_allowed_flag             : 1 [True] (1 bit)
      pic_width_in_mbs_minus1                          : 21 [352 pixels] (v bits)
      pic_height_in_map_units_minus1                   : 17 [288 pixels] (v bits)
      frame_mbs_only_flag                              : 1 [True] (1 bit)
      direct_8x8_inference_flag                        : 0 [False] (1 bit)
      frame_cropping_flag                              : 0 [False] (1 bit)
      vui_parameters_present_flag                      : 0 [False] (1 bit)
)";
  EXPECT_EQ(sps.tree.ToText(), expected);
  const auto& d = sps.data();
  EXPECT_EQ(d.seq_scaling_list_present_flag[0], 1u);
  EXPECT_EQ(d.seq_scaling_list_present_flag[11], 1u);
  // The shared store holds the last list read: 63 zeros, then 5.
  EXPECT_EQ(d.scaling_list.delta_scale[0], 0);
  EXPECT_EQ(d.scaling_list.delta_scale[63], 5);
  EXPECT_EQ(d.offset_for_ref_frame[0], -1);
  EXPECT_EQ(d.offset_for_ref_frame[1], 2);
  EXPECT_EQ(d.ChromaArrayType, 3u);
  EXPECT_EQ(d.SubWidthC, 1);
  EXPECT_EQ(d.SubHeightC, 1);
  EXPECT_EQ(d.PicWidthInSamplesC, 352);
  EXPECT_TRUE(log.Lines.empty());
}

TEST(SpsTree, SeparateColourPlanesGiveChromaArrayTypeZero) {
  TBitWriter w;
  SpsHead(w, 244, "000000", 40);
  w.ue(3).flag(true).ue(0).ue(0).flag(false).flag(false);
  SpsTail(w).trailing();
  TParsedSps sps(w);
  ASSERT_TRUE(sps.parsed);
  EXPECT_EQ(sps.data().separate_colour_plane_flag, 1u);
  EXPECT_EQ(sps.data().ChromaArrayType, 0u);
  EXPECT_EQ(sps.data().SubWidthC, 1);
}

TEST(SpsTree, SvcProfileShowsExtensionNodeAfterScalingMatrix) {
  TBitWriter w;
  SpsHead(w, 83, "000000", 30);
  w.ue(1).ue(0).ue(0).flag(false).flag(true);
  for (int i = 0; i < 8; ++i) w.flag(false);
  SpsTail(w).trailing();
  TParsedSps sps(w);
  ASSERT_TRUE(sps.parsed);
  const auto texts = sps.tree.DepthFirstTexts();
  const auto at = std::find(texts.begin(), texts.end(), "seq_parameter_set_svc_extension( )");
  ASSERT_NE(at, texts.end()) << sps.tree.ToText();
  EXPECT_EQ(*(at - 1), "seq_scaling_list_present_flag[7:Sl_8x8_Inter_Y]  : 0 [False] (1 bit)");
  EXPECT_EQ(*(at + 1), "log2_max_frame_num_minus4                        : 0 (v bits)");
}

TEST(SpsTree, PocTypeZeroShowsLsbLengthOnly) {
  TBitWriter w;
  SpsHead(w, 77, "000000", 30);
  w.ue(0).ue(0).ue(2).ue(1).flag(false).ue(10).ue(8).flag(true).flag(true).flag(false).flag(false).trailing();
  TParsedSps sps(w);
  ASSERT_TRUE(sps.parsed);
  const auto texts = sps.tree.DepthFirstTexts();
  const auto at =
      std::find(texts.begin(), texts.end(), "pic_order_cnt_type                               : 0 (v bits)");
  ASSERT_NE(at, texts.end());
  EXPECT_EQ(*(at + 1), "log2_max_pic_order_cnt_lsb_minus4                : 2 (v bits)");
  EXPECT_EQ(*(at + 2), "max_num_ref_frames                               : 1 (v bits)");
}

TEST(SpsTree, ChromaFormatOutOfRangeLogsAndKeepsDerivedChromaZero) {
  TBitWriter w;
  SpsHead(w, 100, "000000", 30);
  w.ue(4).ue(0).ue(0).flag(false).flag(false);
  SpsTail(w).trailing();
  TLogCapture log;
  TParsedSps sps(w);
  EXPECT_TRUE(sps.parsed);
  EXPECT_EQ(log.Lines, std::vector<std::string>{
                           "vld: Error in Parse_seq_parameter_set_data - seq_parameter_set_rbsp.chroma_format_idc out "
                           "of range."});
  EXPECT_EQ(sps.data().SubWidthC, 0);
  EXPECT_EQ(sps.data().SubHeightC, 0);
  EXPECT_EQ(sps.data().MbWidthC, 0);
  EXPECT_EQ(sps.data().PicWidthInSamplesC, 0);
  EXPECT_EQ(CountTexts(sps.tree, "chroma_format_idc                                : 4 [Undefined] (v bits)"), 1);
}

TEST(SpsTree, HugePictureSizesShowInFullAndSaturateTheDerivedValues) {
  TBitWriter w;
  SpsHead(w, 66, "000000", 30);
  w.ue(0).ue(2).ue(1).flag(false).ue(0xFFFFFFFEu).ue(0xFFFFFFFEu).flag(false).flag(false);
  w.flag(true).flag(false).flag(false).trailing();
  TParsedSps sps(w);
  ASSERT_TRUE(sps.parsed);
  EXPECT_EQ(CountTexts(sps.tree,
                       "pic_width_in_mbs_minus1                          : 4294967294 [68719476720 pixels] (v bits)"),
            1);
  EXPECT_EQ(CountTexts(sps.tree,
                       "pic_height_in_map_units_minus1                   : 4294967294 [137438953440 pixels] (v bits)"),
            1);
  const auto& d = sps.data();
  EXPECT_EQ(d.PicWidthInMbs, INT32_MAX);
  EXPECT_EQ(d.PicWidthInSamplesL, INT32_MAX);
  EXPECT_EQ(d.PicHeightInMapUnits, INT32_MAX);
  EXPECT_EQ(d.PicSizeInMapUnits, INT32_MAX);
}

TEST(ScalingList, NextScaleRulesAndSharedStore) {
  Tscaling_list store{};
  for (int32_t& v : store.delta_scale) v = 99;
  {
    // 8 + (-8) = 0 ends the list at once: one value read, the rest untouched.
    TRbspReader on(TBitWriter().se(-8).se(1).trailing().data());
    EXPECT_TRUE(Parse_scaling_list(on.reader, 16, store));
    EXPECT_EQ(store.delta_scale[0], -8);
    EXPECT_EQ(store.delta_scale[1], 99);
  }
  {
    // 8 + 250 wraps to 2, then 5, then 5 - 5 = 0: the third entry is the last one read.
    TRbspReader on(TBitWriter().se(250).se(3).se(-5).se(9).trailing().data());
    EXPECT_TRUE(Parse_scaling_list(on.reader, 16, store));
    EXPECT_EQ(store.delta_scale[0], 250);
    EXPECT_EQ(store.delta_scale[1], 3);
    EXPECT_EQ(store.delta_scale[2], -5);
    EXPECT_EQ(store.delta_scale[3], 99);
  }
  {
    // Extreme deltas must not overflow the running sum.
    TRbspReader on(TBitWriter().se(INT32_MIN + 1).se(INT32_MAX).trailing().data());
    EXPECT_TRUE(Parse_scaling_list(on.reader, 2, store));
    EXPECT_EQ(store.delta_scale[0], INT32_MIN + 1);
    EXPECT_EQ(store.delta_scale[1], INT32_MAX);
  }
  TLogCapture log;
  TRbspReader on(TBitWriter().se(1).trailing().data());
  EXPECT_FALSE(Parse_scaling_list(on.reader, 65, store));
  EXPECT_EQ(log.Lines.size(), 1u);
}

TEST(SpsCapacity, PocCycleOf255FitsAnd256IsCut) {
  auto build = [](uint32_t cycle) {
    TBitWriter w;
    SpsHead(w, 77, "000000", 30);
    w.ue(0).ue(1).flag(false).se(0).se(0).ue(cycle);
    for (uint32_t i = 0; i < cycle; ++i) w.se(-static_cast<int32_t>(i));
    w.ue(1).flag(false).ue(10).ue(8).flag(true).flag(true).flag(false).flag(false).trailing();
    return w;
  };
  {
    TLogCapture log;
    TParsedSps sps(build(255));
    EXPECT_TRUE(sps.parsed);
    EXPECT_EQ(sps.data().offset_for_ref_frame[254], -254);
    EXPECT_EQ(sps.data().max_num_ref_frames, 1u);
    EXPECT_EQ(CountTexts(sps.tree, "offset_for_ref_frame[254]                        : -254 (v bits)"), 1);
    EXPECT_TRUE(log.Lines.empty());
  }
  TLogCapture log;
  TParsedSps sps(build(256));
  EXPECT_FALSE(sps.parsed);
  EXPECT_TRUE(sps.shown);
  EXPECT_EQ(log.Lines, std::vector<std::string>{"tsv: Error in Parse_seq_parameter_set_data - "
                                                "num_ref_frames_in_pic_order_cnt_cycle out of range."});
  EXPECT_EQ(sps.data().num_ref_frames_in_pic_order_cnt_cycle, 256u);
  EXPECT_EQ(sps.data().max_num_ref_frames, 0u);  // not read
  EXPECT_TRUE(IsCut_seq_parameter_set_data(sps.data()));
  const auto texts = sps.tree.DepthFirstTexts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "num_ref_frames_in_pic_order_cnt_cycle            : 256 (v bits)");
  EXPECT_EQ(texts.back(), "...");
}

// Every prefix of a full SPS (with VUI) and a run of zeros: the reader answers
// zeros, so the parse completes and the tree is built.
TEST(SpsTruncated, EveryPrefixParsesWithoutHarm) {
  TBitWriter w;
  SpsHead(w, 100, "000000", 31);
  w.ue(1).ue(0).ue(0).flag(false).flag(true).flag(true).se(3);
  for (int i = 1; i < 8; ++i) w.flag(false);
  SpsTail(w);
  w.flag(true);  // VUI: timing only
  w.bits("0000").flag(true).u(32, 1).u(32, 50).flag(true).bits("00000").trailing();
  const std::vector<uint8_t> full = w.data();
  for (size_t n = 1; n <= full.size(); ++n) {
    TLogCapture log;
    std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    TRbspReader on(part);
    Tseq_parameter_set_rbsp record{};
    EXPECT_TRUE(Parse_seq_parameter_set_rbsp(on.reader, record)) << n;
    TSyntaxTree tree;
    Update_TreeView_seq_parameter_set_rbsp(tree, kNoNode, record);
    EXPECT_GT(tree.Count(), 20) << n;
  }
  TRbspReader zeros(std::vector<uint8_t>(8, 0));
  Tseq_parameter_set_rbsp record{};
  EXPECT_TRUE(Parse_seq_parameter_set_rbsp(zeros.reader, record));
  EXPECT_EQ(record.seq_parameter_set_data.profile_idc, 0u);
  EXPECT_EQ(record.seq_parameter_set_data.PicWidthInMbs, 1);
}

TEST(SpsExtension, AuxFormatZeroShowsThreeNodes) {
  TRbspReader on(TBitWriter().ue(5).ue(0).flag(true).trailing().data());
  Tseq_parameter_set_extension_rbsp record{};
  ASSERT_TRUE(Parse_seq_parameter_set_extension_rbsp(on.reader, record));
  TSyntaxTree tree;
  const TNodeId root = tree.AddChild(kNoNode, "NAL");
  EXPECT_TRUE(Update_TreeView_seq_parameter_set_extension_rbsp(tree, root, record));
  EXPECT_EQ(tree.ToText(), R"(NAL
  seq_parameter_set_extension_rbsp( )
    seq_parameter_set_id                   : 5 (v bits)
    aux_format_idc                         : 0 (v bits)
    additional_extension_flag              : 1 [True] (1 bit)
)");
  EXPECT_FALSE(tree.Expanded(tree.Children(root)[0]));
}

TEST(SpsExtension, AlphaValuesTakeBitDepthPlusNineBits) {
  // bit_depth_aux_minus8 2: 11-bit alpha values.
  TRbspReader on(TBitWriter().ue(0).ue(1).ue(2).flag(true).u(11, 1023).u(11, 5).flag(false).trailing().data());
  Tseq_parameter_set_extension_rbsp record{};
  ASSERT_TRUE(Parse_seq_parameter_set_extension_rbsp(on.reader, record));
  EXPECT_EQ(record.alpha_opaque_value, 1023u);
  EXPECT_EQ(record.alpha_transparent_value, 5u);
  TSyntaxTree tree;
  Update_TreeView_seq_parameter_set_extension_rbsp(tree, kNoNode, record);
  EXPECT_EQ(tree.ToText(), R"(seq_parameter_set_extension_rbsp( )
  seq_parameter_set_id                   : 0 (v bits)
  aux_format_idc                         : 1 (v bits)
  bit_depth_aux_minus8                   : 2 (v bits)
  alpha_incr_flag                        : 1 [True] (1 bit)
  alpha_opaque_value                     : 1023 (v bits)
  alpha_transparent_value                : 5 (v bits)
  additional_extension_flag              : 0 [False] (1 bit)
)");
}

TEST(SpsExtension, BitDepthBeyondTheReaderIsCut) {
  // 23 gives 32-bit values, the widest the reader takes; 24 would need 33.
  TRbspReader fits(TBitWriter().ue(0).ue(1).ue(23).flag(false).u(32, 0xFFFFFFFF).u(32, 7).flag(true).trailing().data());
  Tseq_parameter_set_extension_rbsp record{};
  ASSERT_TRUE(Parse_seq_parameter_set_extension_rbsp(fits.reader, record));
  EXPECT_EQ(record.alpha_opaque_value, 0xFFFFFFFFu);
  EXPECT_EQ(record.additional_extension_flag, 1u);

  TLogCapture log;
  TRbspReader cut(TBitWriter().ue(0).ue(1).ue(24).flag(false).trailing().data());
  EXPECT_FALSE(Parse_seq_parameter_set_extension_rbsp(cut.reader, record));
  EXPECT_EQ(record.bit_depth_aux_minus8, 24u);
  EXPECT_EQ(log.Lines,
            std::vector<std::string>{
                "tsv: Error in Parse_seq_parameter_set_extension_rbsp - bit_depth_aux_minus8 out of range."});
  TSyntaxTree tree;
  Update_TreeView_seq_parameter_set_extension_rbsp(tree, kNoNode, record);
  EXPECT_EQ(tree.DepthFirstTexts().back(), "...");
  EXPECT_EQ(tree.Count(), 5);
}

}  // namespace
}  // namespace velarin
