// The scalable syntax: subset SPS SVC branch, prefix NAL unit body, base
// picture marking, scalable slice header and the SVC VUI extension.
#include <gtest/gtest.h>

#include "extension_test_support.h"
#include "syntax/nal_unit_header_svc_extension.h"
#include "syntax/prefix_nal_unit_svc.h"
#include "syntax/slice_header_in_scalable_extension.h"

namespace velarin::test {
namespace {

std::string ShowSubset(const Tsubset_seq_parameter_set_rbsp& Record, const std::string& Root) {
  TSyntaxTree tree;
  Update_TreeView_subset_seq_parameter_set_rbsp(tree, tree.AddChild(kNoNode, "NAL"), Record);
  return Subtree(tree, Root);
}

TEST(SvcSubsetSps, ChromaPhasesFollowChromaArrayType) {
  // inter_layer_deblocking 1, extended_spatial_scalability_idc 1, then the
  // chroma phases that ChromaArrayType allows, the four offsets, and the flags.
  for (uint32_t chroma : {1u, 3u}) {
    TBitWriter w;
    WriteSequenceData(w, 83, chroma);
    w.flag(true).u(2, 1);
    if (chroma == 1) w.flag(true).u(2, 2);
    w.flag(false).u(2, 1);  // seq_ref_layer chroma phases (ChromaArrayType > 0)
    w.se(-2).se(4).se(0).se(-8).flag(true).flag(true).flag(false);
    w.flag(false).flag(false).trailing();
    TSubsetParse p;
    ParseSubset(w.data(), p);
    ASSERT_TRUE(p.Parsed) << chroma;
    constexpr int W = 38;
    std::string expected = Text(0, "seq_parameter_set_svc_extension( )") +
                           Line(1, "inter_layer_deblocking_filter_control_present_flag", W, "1 [True] (1 bit)") +
                           Line(1, "extended_spatial_scalability_idc", W, "1 (2 bits)");
    if (chroma == 1)
      expected += Line(1, "chroma_phase_x_plus1_flag", W, "1 [True] (1 bit)") +
                  Line(1, "chroma_phase_y_plus1", W, "2 (2 bits)");
    expected += Line(1, "seq_ref_layer_chroma_phase_x_plus1_flag", W, "0 [False] (1 bit)") +
                Line(1, "seq_ref_layer_chroma_phase_y_plus1", W, "1 (2 bits)") +
                Line(1, "seq_scaled_ref_layer_left_offset", W, "-2 (v bits)") +
                Line(1, "seq_scaled_ref_layer_top_offset", W, "4 (v bits)") +
                Line(1, "seq_scaled_ref_layer_right_offset", W, "0 (v bits)") +
                Line(1, "seq_scaled_ref_layer_bottom_offset", W, "-8 (v bits)") +
                Line(1, "seq_tcoeff_level_prediction_flag", W, "1 [True] (1 bit)") +
                Line(1, "adaptive_tcoeff_level_prediction_flag", W, "1 [True] (1 bit)") +
                Line(1, "slice_header_restriction_flag", W, "0 [False] (1 bit)");
    EXPECT_EQ(ShowSubset(*p.Record, "seq_parameter_set_svc_extension( )"), expected) << chroma;
  }
}

TEST(SvcVuiExtension, TwentyEntriesShowSixteen) {
  TBitWriter w;
  WriteSequenceData(w, 86);
  w.bits("0 00 1 01 0 0").flag(true).ue(19);  // svc ext, VUI ext with 20 entries
  for (int i = 0; i < 20; ++i) w.u(3, 1).u(4, 2).u(3, 3).flag(false).flag(false).flag(false).flag(true);
  w.flag(false).trailing();
  TSubsetParse p;
  ParseSubset(w.data(), p);
  ASSERT_TRUE(p.Parsed);
  const std::string tree = ShowSubset(*p.Record, "svc_vui_parameters_extension( )");
  EXPECT_NE(tree.find(Line(1, "vui_ext_dependency_id[15]", 42, "1 (3 bits)")), std::string::npos);
  EXPECT_EQ(tree.find("vui_ext_dependency_id[16]"), std::string::npos);
  EXPECT_NE(tree.find(Line(1, "vui_ext_pic_struct_present_flag[15]", 42, "1 [True] (1 bit)") + Text(1, "...")),
            std::string::npos);
  EXPECT_EQ(p.Record->svc_vui_parameters_extension.vui_ext_quality_id[19], 2u);
}

// The SVC header extension bits after svc_extension_flag.
Tnal_unit_header_svc_extension SvcHeader(uint32_t idr, uint32_t dependency, uint32_t quality, uint32_t useRefBase,
                                         uint32_t noInterLayer = 0) {
  TBitWriter w;
  w.u(1, idr)
      .u(6, 0)
      .u(1, noInterLayer)
      .u(3, dependency)
      .u(4, quality)
      .u(3, 0)
      .u(1, useRefBase)
      .u(1, 0)
      .u(1, 1)
      .u(2, 3);
  TRbspReader r(w.data());
  Tnal_unit_header_svc_extension h{};
  Parse_nal_unit_header_svc_extension(r.reader, h);
  return h;
}

std::string ShowPrefix(const std::vector<uint8_t>& Rbsp, uint32_t NalRefIdc, const Tnal_unit_header_svc_extension& H) {
  TRbspReader r(Rbsp);
  Tprefix_nal_unit_svc prefix{};
  Parse_prefix_nal_unit_svc(r.reader, NalRefIdc, H, prefix);
  TSyntaxTree tree;
  Update_TreeView_prefix_nal_unit_svc(tree, tree.AddChild(kNoNode, "NAL"), NalRefIdc, H, prefix);
  return Subtree(tree, "prefix_nal_unit_svc( )");
}

TEST(SvcPrefixUnit, BodyByReferenceIdcAndIdrFlag) {
  constexpr int W = 38, M = 42;
  // nal_ref_idc 0: the structure node has no children.
  EXPECT_EQ(ShowPrefix({0x80}, 0, SvcHeader(0, 1, 0, 1)), Text(0, "prefix_nal_unit_svc( )"));
  // nal_ref_idc 2, idr_flag 0, use_ref_base_pic_flag 1: operations 1 (difference 3) and 0.
  TBitWriter w;
  w.flag(false).flag(true).ue(1).ue(3).ue(0).flag(false).trailing();
  EXPECT_EQ(ShowPrefix(w.data(), 2, SvcHeader(0, 1, 0, 1)),
            Text(0, "prefix_nal_unit_svc( )") + Line(1, "store_ref_base_pic_flag", W, "0 [False] (1 bit)") +
                Text(1, "dec_ref_base_pic_marking( )") +
                Line(2, "adaptive_ref_base_pic_marking_mode_flag", M, "1 [True] (1 bit)") +
                Line(2, "memory_management_base_control_operation[0]", M, "1 (v bits)") +
                Line(2, "difference_of_base_pic_nums_minus1[0]", M, "3 (v bits)") +
                Line(2, "memory_management_base_control_operation[1]", M, "0 (v bits)") +
                Line(1, "additional_prefix_nal_unit_extension_flag", W, "0 [False] (1 bit)") +
                Line(1, "additional_prefix_nal_unit_extension_data_flag", W, "0 [False] (1 bit)"));
  // idr_flag 1: no marking; the next bit is the extension flag.
  TBitWriter idr;
  idr.flag(true).flag(false).trailing();
  const std::string tree = ShowPrefix(idr.data(), 2, SvcHeader(1, 1, 0, 1));
  EXPECT_EQ(tree.find("dec_ref_base_pic_marking( )"), std::string::npos);
  EXPECT_NE(tree.find(Line(1, "store_ref_base_pic_flag", W, "1 [True] (1 bit)")), std::string::npos);
}

TEST(SvcBaseMarking, FirstOperationZeroAndTooManyOperations) {
  TBitWriter w;
  w.flag(true).ue(0).trailing();
  TRbspReader r(w.data());
  Tdec_ref_base_pic_marking m{};
  ASSERT_TRUE(Parse_dec_ref_base_pic_marking(r.reader, m));
  EXPECT_EQ(m.Count, 1u);
  // 1100 operations 2 without the closing 0: stored up to the capacity, cut shown as "...".
  TBitWriter many;
  many.flag(true);
  for (int i = 0; i < 1100; ++i) many.ue(2).ue(5);
  many.trailing();
  TLogCapture log;
  TRbspReader r2(many.data());
  EXPECT_FALSE(Parse_dec_ref_base_pic_marking(r2.reader, m));
  EXPECT_EQ(m.Count, kMaxBaseMarkingOperations);
  TSyntaxTree tree;
  Update_TreeView_dec_ref_base_pic_marking(tree, tree.AddChild(kNoNode, "x"), m);
  EXPECT_EQ(tree.DepthFirstTexts().back(), "...");
}

TEST(SvcSliceHeader, WidthsAndCompactFlags) {
  // An EP slice of dependency 1, quality 0, with inter-layer prediction, in a
  // field stream (frame_mbs_only 0) with 4-bit frame_num and POC lsb.
  Tseq_parameter_set_rbsp sps{};
  sps.seq_parameter_set_data.chroma_format_idc = 1;
  sps.seq_parameter_set_data.frame_mbs_only_flag = 0;
  Tpic_parameter_set_rbsp pps{};
  pps.deblocking_filter_control_present_flag = 1;
  Tseq_parameter_set_svc_extension svc{};
  svc.inter_layer_deblocking_filter_control_present_flag = 1;
  const Tnal_unit_header_svc_extension h = SvcHeader(0, 1, 0, 0);
  TBitWriter w;
  w.ue(0).ue(5).ue(0).u(4, 9).flag(true).flag(false).u(4, 3);  // first_mb .. pic_order_cnt_lsb
  w.flag(false);                                               // num_ref_idx_active_override_flag
  w.flag(false);                                               // ref_pic_list_modification_flag_l0
  w.flag(false);                                               // adaptive_ref_pic_marking_mode_flag
  w.flag(false);                                               // store_ref_base_pic_flag
  w.se(-1).ue(1);                                              // slice_qp_delta, deblocking off
  w.ue(0).ue(1).flag(true);                                    // ref_layer_dq_id, inter-layer idc 1, resampling
  w.flag(false).flag(true).flag(true).flag(false).flag(true);  // skip 0, adaptive base/motion/residual ...
  w.u(4, 0).u(4, 15).trailing();
  TRbspReader r(w.data());
  Tslice_header_in_scalable_extension rec{};
  ASSERT_TRUE(Parse_slice_header_in_scalable_extension(r.reader, 20, 2, rec, svc, h, pps, sps));
  TSyntaxTree tree;
  Update_TreeView_slice_header_in_scalable_extension(tree, tree.AddChild(kNoNode, "x"), 20, 2, rec, svc, h, pps, sps);
  constexpr int W = 43;
  const std::string expected =
      Text(0, "slice_header_in_scalable_extension( )") + Line(1, "first_mb_in_slice", W, "0 (v bits)") +
      Line(1, "slice_type", W, "5 (v bits)") + Line(1, "pic_parameter_set_id", W, "0 (v bits)") +
      Line(1, "frame_num", W, "9 (4 bits)") + Line(1, "field_pic_flag", W, "1[True] (1 bit)") +
      Line(1, "bottom_field_flag", W, "0[False] (1 bit)") + Line(1, "pic_order_cnt_lsb", W, "3 (4 bits)") +
      Line(1, "num_ref_idx_active_override_flag", W, "0[False] (1 bit)") + Text(1, "ref_pic_list_modification( )") +
      Line(2, "ref_pic_list_modification_flag_l0", 38, "0 [False] (1 bit)") + Text(1, "dec_ref_pic_marking( )") +
      Line(2, "adaptive_ref_pic_marking_mode_flag", 38, "0 [False] (1 bit)") +
      Line(1, "store_ref_base_pic_flag", W, "0[False] (1 bit)") + Line(1, "slice_qp_delta", W, "-1 (v bits)") +
      Line(1, "disable_deblocking_filter_idc", W, "1 (v bits)") + Line(1, "ref_layer_dq_id", W, "0 (v bits)") +
      Line(1, "disable_inter_layer_deblocking_filter_idc", W, "1 (v bits)") +
      Line(1, "constrained_intra_resampling_flag", W, "1[True] (1 bit)") +
      Line(1, "slice_skip_flag", W, "0[False] (1 bit)") + Line(1, "adaptive_base_mode_flag", W, "1[True] (1 bit)") +
      Line(1, "adaptive_motion_prediction_flag", W, "1[True] (1 bit)") +
      Line(1, "adaptive_residual_prediction_flag", W, "0[False] (1 bit)") +
      Line(1, "default_residual_prediction_flag", W, "1[True] (1 bit)") + Line(1, "scan_idx_start", W, "0 (v bits)") +
      Line(1, "scan_idx_end", W, "15 (v bits)");
  EXPECT_EQ(Subtree(tree, "slice_header_in_scalable_extension( )"), expected);
}

TEST(SvcNalHeader, DependencyIdWidth) {
  TSyntaxTree tree;
  Update_TreeView_nal_unit_header_svc_extension(tree, tree.AddChild(kNoNode, "NAL"), SvcHeader(0, 1, 0, 0));
  const std::string text = tree.ToText();
  EXPECT_NE(text.find(Line(2, "dependency_id", 38, "1 (3 bits)")), std::string::npos);
  EXPECT_NE(text.find(Line(2, "quality_id", 38, "0 (4 bits)")), std::string::npos);
  EXPECT_NE(text.find(Line(2, "reserved_three_2bits", 38, "3 (2 bits)")), std::string::npos);
}

}  // namespace
}  // namespace velarin::test
