#include "syntax/slice_header.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "slice_test_support.h"
#include "syntax/slice_layer_without_partitioning_rbsp.h"

namespace velarin {
namespace {

using test::ChildNames;
using test::TBitWriter;
using test::TLogCapture;
using test::TSliceReader;

constexpr const char* kGolden_IDR_I =
    R"txt(slice_header()
  first_mb_in_slice                      : 0 (v bits)
  slice_type                             : 7 [I Slice] (v bits)
  pic_parameter_set_id                   : 0 (v bits)
  frame_num                              : 0 (v bits)
  idr_pic_id                             : 3 (v bits)
  pic_order_cnt_lsb                      : 37 (v bits)
  ref_pic_list_modification( )
  dec_ref_pic_marking( )
    no_output_of_prior_pics_flag           : 0 [False] (1 bit)
    long_term_reference_flag               : 1 [True] (1 bit)
  slice_qp_delta                         : -3 (v bits)
  disable_deblocking_filter_idc          : 0 (v bits)
  slice_alpha_c0_offset_div2             : -1 (v bits)
  slice_beta_offset_div2                 : 2 (v bits)
)txt";

constexpr const char* kGolden_NONREF_B =
    R"txt(slice_header()
  first_mb_in_slice                      : 12 (v bits)
  slice_type                             : 1 [B Slice] (v bits)
  pic_parameter_set_id                   : 0 (v bits)
  frame_num                              : 9 (v bits)
  field_pic_flag                         : 1 [True] (1 bit)
  bottom_field_flag                      : 1 [True] (1 bit)
  pic_order_cnt_lsb                      : 5 (v bits)
  direct_spatial_mv_pred_flag            : 1 [True] (1 bit)
  num_ref_idx_active_override_flag       : 1 [True] (1 bit)
  num_ref_idx_l0_active_minus1           : 1 (v bits)
  num_ref_idx_l1_active_minus1           : 0 (v bits)
  ref_pic_list_modification( )
    ref_pic_list_modification_flag_l0      : 0 [False] (1 bit)
    ref_pic_list_modification_flag_l1      : 1 [True] (1 bit)
    modification_of_pic_nums_idc           : 1 (v bits)
    abs_diff_pic_num_minus1                : 2 (v bits)
    modification_of_pic_nums_idc           : 2 (v bits)
    long_term_pic_num                      : 5 (v bits)
    modification_of_pic_nums_idc           : 3 (v bits)
  cabac_init_idc                         : 2 (v bits)
  slice_qp_delta                         : 4 (v bits)
)txt";

constexpr const char* kGolden_WEIGHTED_P =
    R"txt(slice_header()
  first_mb_in_slice                      : 0 (v bits)
  slice_type                             : 5 [P Slice] (v bits)
  pic_parameter_set_id                   : 0 (v bits)
  frame_num                              : 3 (v bits)
  num_ref_idx_active_override_flag       : 0 [False] (1 bit)
  ref_pic_list_modification( )
    ref_pic_list_modification_flag_l0      : 1 [True] (1 bit)
    modification_of_pic_nums_idc           : 0 (v bits)
    abs_diff_pic_num_minus1                : 4 (v bits)
    modification_of_pic_nums_idc           : 3 (v bits)
  pred_weight_table( )
    luma_log2_weight_denom                 : 5 (v bits)
    luma_weight_l0( )
      luma_weight_l0_flag[0]                 : 1 [True] (1 bit)
        luma_weight_l0[0]                      : -2 (v bits)
        luma_offset_l0[0]                      : 3 (v bits)
      luma_weight_l0_flag[1]                 : 0 [False] (1 bit)
    chroma_weight_l0( )
  dec_ref_pic_marking( )
    adaptive_ref_pic_marking_mode_flag     : 1 [True] (1 bit)
    memory_management_control_operation[0] : 1 (v bits)
    difference_of_pic_nums_minus1[0]       : 2 (v bits)
    memory_management_control_operation[1] : 0 (v bits)
  slice_qp_delta                         : 0 (v bits)
)txt";

constexpr const char* kGolden_MVC_IDR =
    R"txt(slice_header()
  first_mb_in_slice                      : 0 (v bits)
  slice_type                             : 0 [P Slice] (v bits)
  pic_parameter_set_id                   : 1 (v bits)
  frame_num                              : 0 (v bits)
  idr_pic_id                             : 1 (v bits)
  num_ref_idx_active_override_flag       : 0 [False] (1 bit)
  ref_pic_list_mvc_modification( )
    ref_pic_list_mvc_modification_flag_l0  : 1 [True] (1 bit)
    modification_of_pic_nums_idc           : 4 (v bits)
    abs_diff_view_idx_minus1               : 0 (v bits)
    modification_of_pic_nums_idc           : 5 (v bits)
    abs_diff_view_idx_minus1               : 1 (v bits)
    modification_of_pic_nums_idc           : 0 (v bits)
    abs_diff_pic_num_minus1                : 2 (v bits)
    modification_of_pic_nums_idc           : 3 (v bits)
  dec_ref_pic_marking( )
    no_output_of_prior_pics_flag           : 0 [False] (1 bit)
    long_term_reference_flag               : 0 [False] (1 bit)
  slice_qp_delta                         : 1 (v bits)
)txt";

using TNames = std::vector<std::string>;

// A frame-only 4:2:0 stream with 4-bit frame_num and pic_order_cnt_type 2;
// each test moves the parameters its case needs.
class SliceHeader : public ::testing::Test {
 protected:
  SliceHeader() {
    sps.frame_mbs_only_flag = 1;
    sps.pic_order_cnt_type = 2;
    sps.chroma_format_idc = 1;
    sps.ChromaArrayType = 1;
    sps.PicSizeInMapUnits = 99;
    pps.SliceGroupChangeRate = 1;
  }

  // Parses the written slice header and shows it as the only top-level tree.
  std::string Run(const TBitWriter& w, uint32_t nal_unit_type, uint32_t nal_ref_idc, uint32_t non_idr_flag = 1) {
    TSliceReader on(w);
    parsed = Parse_slice_header(on.reader, nal_unit_type, nal_ref_idc, header, pps, *sps_record, non_idr_flag);
    tree.Clear();
    EXPECT_TRUE(Update_TreeView_slice_header(tree, kNoNode, nal_unit_type, header, pps, *sps_record, nal_ref_idc,
                                             non_idr_flag));
    return tree.ToText();
  }
  TNames Names() const { return ChildNames(tree, tree.TopLevel().at(0)); }
  TNodeId Child(const std::string& name) const {
    for (TNodeId child : tree.Children(tree.TopLevel().at(0)))
      if (tree.Text(child).rfind(name, 0) == 0) return child;
    return kNoNode;
  }

  std::unique_ptr<Tseq_parameter_set_rbsp> sps_record = std::make_unique<Tseq_parameter_set_rbsp>();
  std::unique_ptr<Tpic_parameter_set_rbsp> pps_record = std::make_unique<Tpic_parameter_set_rbsp>();
  std::unique_ptr<Tslice_header> header_record = std::make_unique<Tslice_header>();
  Tseq_parameter_set_data& sps = sps_record->seq_parameter_set_data;
  Tpic_parameter_set_rbsp& pps = *pps_record;
  Tslice_header& header = *header_record;
  TSyntaxTree tree;
  bool parsed = false;
};

TEST_F(SliceHeader, IdrFrameOnlySliceShowsIdrPicIdAndTheTwoMarkingFlags) {
  sps.pic_order_cnt_type = 0;
  sps.log2_max_pic_order_cnt_lsb_minus4 = 2;
  pps.entropy_coding_mode_flag = 1;  // CABAC, yet an I slice has no cabac_init_idc
  pps.deblocking_filter_control_present_flag = 1;
  TBitWriter w;
  w.ue(0).ue(7).ue(0).u(4, 0).ue(3).u(6, 37);  // .. frame_num, idr_pic_id, pic_order_cnt_lsb
  w.bits("01");                                // no_output_of_prior_pics_flag, long_term_reference_flag
  w.se(-3).ue(0).se(-1).se(2).trailing();
  EXPECT_EQ(Run(w, 5, 3), kGolden_IDR_I);
  EXPECT_TRUE(parsed);
  EXPECT_TRUE(tree.Expanded(tree.TopLevel().at(0)));
}

TEST_F(SliceHeader, NonReferenceBottomFieldBSliceHasNoMarking) {
  sps.frame_mbs_only_flag = 0;
  sps.pic_order_cnt_type = 0;
  sps.log2_max_pic_order_cnt_lsb_minus4 = 2;
  pps.entropy_coding_mode_flag = 1;
  pps.bottom_field_pic_order_in_frame_present_flag = 1;  // a field: still no delta_pic_order_cnt_bottom
  TBitWriter w;
  w.ue(12).ue(1).ue(0).u(4, 9).bits("11").u(6, 5);
  w.bits("1").bits("1").ue(1).ue(0);  // direct_spatial_mv_pred_flag, override with both counts
  w.bits("0").bits("1").ue(1).ue(2).ue(2).ue(5).ue(3);
  w.ue(2).se(4).trailing();
  EXPECT_EQ(Run(w, 1, 0), kGolden_NONREF_B);
  EXPECT_TRUE(parsed);
  EXPECT_EQ(header.ref_pic_list_modification.Count1, 0u);
  EXPECT_EQ(header.ref_pic_list_modification.Count2, 3u);
  EXPECT_EQ(header.ref_pic_list_modification.modification_of_pic_nums_idc[kModificationEntriesPerList + 2], 3u);
}

TEST_F(SliceHeader, WeightedPSliceWithoutChromaUsesThePpsReferenceCount) {
  sps.ChromaArrayType = 0;
  sps.chroma_format_idc = 0;
  pps.weighted_pred_flag = 1;
  pps.num_ref_idx_l0_default_active_minus1 = 1;  // no override: two weighted references
  TBitWriter w;
  w.ue(0).ue(5).ue(0).u(4, 3).bits("0");
  w.bits("1").ue(0).ue(4).ue(3);             // modification (0, 4), (3)
  w.ue(5).bits("1").se(-2).se(3).bits("0");  // pred_weight_table for two references
  w.bits("1").ue(1).ue(2).ue(0);             // adaptive marking: operation 1, then 0
  w.se(0).trailing();
  EXPECT_EQ(Run(w, 1, 2), kGolden_WEIGHTED_P);
  EXPECT_TRUE(parsed);
  EXPECT_EQ(header.num_ref_idx_l0_active_minus1, 0u);  // the record keeps what the slice said
  EXPECT_EQ(header.pred_weight_table.Count1, 2u);
}

TEST_F(SliceHeader, BSliceWithoutOverrideWeighsThePpsDefaultsOfBothLists) {
  pps.weighted_bipred_idc = 1;
  pps.num_ref_idx_l0_default_active_minus1 = 0;
  pps.num_ref_idx_l1_default_active_minus1 = 2;
  TBitWriter w;
  w.ue(0).ue(6).ue(0).u(4, 1).bits("1").bits("0");           // direct_spatial_mv_pred_flag, no override
  w.bits("0").bits("0");                                     // no modification in either list
  w.ue(0).ue(0);                                             // denominators
  w.bits("00");                                              // list 0: one reference
  w.bits("00").bits("00").bits("1").se(1).se(-1).bits("0");  // list 1: three references
  w.se(-9).trailing();
  Run(w, 1, 0);
  EXPECT_TRUE(parsed);
  EXPECT_EQ(header.pred_weight_table.Count1, 1u);
  EXPECT_EQ(header.pred_weight_table.Count2, 3u);
  EXPECT_EQ(header.pred_weight_table.luma_weight_l1[2], 1);
  EXPECT_EQ(header.pred_weight_table.luma_offset_l1[2], -1);
  EXPECT_EQ(header.slice_qp_delta, -9);
  const TNodeId table = Child("pred_weight_table( )");
  ASSERT_NE(table, kNoNode);
  EXPECT_EQ(ChildNames(tree, table), (TNames{"luma_log2_weight_denom", "chroma_log2_weight_denom", "luma_weight_l0(",
                                             "chroma_weight_l0(", "luma_weight_l1(", "chroma_weight_l1("}));
  EXPECT_EQ(tree.Children(tree.Children(table)[4]).size(), 3u);
}

TEST_F(SliceHeader, MvcIdrViewComponentTakesTheIdrFormsAndInterViewCommands) {
  TBitWriter w;
  w.ue(0).ue(0).ue(1).u(4, 0).ue(1).bits("0");  // .. idr_pic_id 1, no override
  w.bits("1").ue(4).ue(0).ue(5).ue(1).ue(0).ue(2).ue(3);
  w.bits("00").se(1).trailing();
  EXPECT_EQ(Run(w, 20, 1, 0), kGolden_MVC_IDR);
  EXPECT_TRUE(parsed);
  EXPECT_EQ(header.ref_pic_list_mvc_modification.abs_diff_view_idx_minus1[1], 1u);
}

TEST_F(SliceHeader, MvcNonIdrViewComponentHasNoIdrPicId) {
  TBitWriter w;
  w.ue(0).ue(2).ue(1).u(4, 6).bits("0").se(2).trailing();  // I slice, marking flag 0
  Run(w, 20, 1, 1);
  EXPECT_TRUE(parsed);
  EXPECT_EQ(Names(), (TNames{"first_mb_in_slice", "slice_type", "pic_parameter_set_id", "frame_num",
                             "ref_pic_list_mvc_modification(", "dec_ref_pic_marking(", "slice_qp_delta"}));
  EXPECT_EQ(header.frame_num, 6u);
  EXPECT_EQ(header.slice_qp_delta, 2);
  EXPECT_EQ(header.dec_ref_pic_marking.adaptive_ref_pic_marking_mode_flag, 0u);
}

TEST_F(SliceHeader, ColourPlaneIdTakesExactlyTwoBits) {
  sps.separate_colour_plane_flag = 1;
  sps.ChromaArrayType = 0;
  TBitWriter w;
  w.ue(0).ue(7).ue(0).u(2, 2).u(4, 13).ue(0).se(0).trailing();
  Run(w, 1, 0);
  EXPECT_EQ(header.colour_plane_id, 2u);
  EXPECT_EQ(header.frame_num, 13u);
  ASSERT_NE(Child("colour_plane_id"), kNoNode);
  EXPECT_EQ(tree.Text(Child("colour_plane_id")), "colour_plane_id                        : 2 (2 bits)");
}

// Which picture order count elements a slice carries, per SPS and PPS case.
TEST_F(SliceHeader, PictureOrderCountElementsFollowTheSpsAndPps) {
  struct TCase {
    uint32_t pic_order_cnt_type, delta_pic_order_always_zero_flag, bottom_present, frame_mbs_only_flag;
    const char* bits_after_frame_num;  // field flags and the order count elements
    TNames names;
    int32_t bottom, delta0, delta1;
  };
  const std::vector<TCase> cases = {
      {0, 0, 1, 1, "000011 00110", {"pic_order_cnt_lsb", "delta_pic_order_cnt_bottom"}, 3, 0, 0},
      {0, 0, 1, 0, "0 000011 00111", {"field_pic_flag", "pic_order_cnt_lsb", "delta_pic_order_cnt_bottom"}, -3, 0, 0},
      {0, 0, 1, 0, "10 000011", {"field_pic_flag", "bottom_field_flag", "pic_order_cnt_lsb"}, 0, 0, 0},
      {0, 0, 0, 1, "000011", {"pic_order_cnt_lsb"}, 0, 0, 0},
      {1, 0, 1, 1, "010 011", {"delta_pic_order_cnt[0]", "delta_pic_order_cnt[1]"}, 0, 1, -1},
      {1, 0, 0, 1, "00100", {"delta_pic_order_cnt[0]"}, 0, 2, 0},
      {1, 0, 1, 0, "11 00101", {"field_pic_flag", "bottom_field_flag", "delta_pic_order_cnt[0]"}, 0, -2, 0},
      {1, 1, 1, 1, "", {}, 0, 0, 0},
      {2, 0, 1, 1, "", {}, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.bits_after_frame_num);
    sps.pic_order_cnt_type = c.pic_order_cnt_type;
    sps.log2_max_pic_order_cnt_lsb_minus4 = 2;
    sps.delta_pic_order_always_zero_flag = c.delta_pic_order_always_zero_flag;
    sps.frame_mbs_only_flag = c.frame_mbs_only_flag;
    pps.bottom_field_pic_order_in_frame_present_flag = c.bottom_present;
    TBitWriter w;
    w.ue(0).ue(2).ue(0).u(4, 1).bits(c.bits_after_frame_num).se(5).trailing();
    Run(w, 1, 0);
    TNames expected = {"first_mb_in_slice", "slice_type", "pic_parameter_set_id", "frame_num"};
    expected.insert(expected.end(), c.names.begin(), c.names.end());
    expected.insert(expected.end(), {"ref_pic_list_modification(", "slice_qp_delta"});
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(header.delta_pic_order_cnt_bottom, c.bottom);
    EXPECT_EQ(header.delta_pic_order_cnt[0], c.delta0);
    EXPECT_EQ(header.delta_pic_order_cnt[1], c.delta1);
    EXPECT_EQ(header.slice_qp_delta, 5);
  }
}

// The elements after the reference marking, per slice type, with CABAC and the
// deblocking controls on.
TEST_F(SliceHeader, SliceTypeDecidesCabacInitAndSwitchingElements) {
  struct TCase {
    uint32_t slice_type;
    const char* name;
    const char* bits_after_pps_id;
    TNames tail;
  };
  const std::vector<TCase> cases = {
      {2, "I Slice", "0000 010 010", {"slice_qp_delta", "disable_deblocking_filter_idc"}},
      {7, "I Slice", "0000 010 010", {"slice_qp_delta", "disable_deblocking_filter_idc"}},
      {4, "SI Slice", "0000 010 011 010", {"slice_qp_delta", "slice_qs_delta", "disable_deblocking_filter_idc"}},
      {9, "SI Slice", "0000 010 011 010", {"slice_qp_delta", "slice_qs_delta", "disable_deblocking_filter_idc"}},
      {3,
       "SP Slice",
       "0000 0 0 1 010 1 011 010",
       {"cabac_init_idc", "slice_qp_delta", "sp_for_switch_flag", "slice_qs_delta", "disable_deblocking_filter_idc"}},
      {5, "P Slice", "0000 0 0 1 010 010", {"cabac_init_idc", "slice_qp_delta", "disable_deblocking_filter_idc"}},
  };
  pps.entropy_coding_mode_flag = 1;
  pps.deblocking_filter_control_present_flag = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.slice_type);
    TBitWriter w;
    w.ue(0).ue(c.slice_type).ue(0).bits(c.bits_after_pps_id).trailing();
    Run(w, 1, 0);
    EXPECT_TRUE(parsed);
    TNames names = Names();
    ASSERT_GE(names.size(), c.tail.size());
    EXPECT_EQ(TNames(names.end() - static_cast<std::ptrdiff_t>(c.tail.size()), names.end()), c.tail);
    EXPECT_EQ(
        tree.Text(tree.Children(tree.TopLevel()[0])[1]),
        "slice_type                             : " + std::to_string(c.slice_type) + " [" + c.name + "] (v bits)");
    EXPECT_EQ(header.slice_qp_delta, 1);
    EXPECT_EQ(header.disable_deblocking_filter_idc, 1u);
  }
}

// frame_num and pic_order_cnt_lsb are as wide as the SPS says, never wider than 32 bits.
TEST_F(SliceHeader, FrameNumAndOrderCountWidthsComeFromTheSps) {
  struct TCase {
    uint32_t log2_minus4;
    int bits;
    uint32_t value;
  };
  const std::vector<TCase> cases = {
      {0, 4, 9}, {12, 16, 0xBEEF}, {28, 32, 0xDEADBEEF}, {40, 32, 0xCAFEF00D}, {0xFFFFFFFF, 32, 1},
  };
  sps.pic_order_cnt_type = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.log2_minus4);
    sps.log2_max_frame_num_minus4 = c.log2_minus4;
    sps.log2_max_pic_order_cnt_lsb_minus4 = c.log2_minus4;
    TBitWriter w;
    w.ue(0).ue(2).ue(0).u(c.bits, c.value).u(c.bits, c.value ^ 1).se(-6).trailing();
    Run(w, 1, 0);
    EXPECT_EQ(header.frame_num, c.value);
    EXPECT_EQ(header.pic_order_cnt_lsb, c.value ^ 1);
    EXPECT_EQ(header.slice_qp_delta, -6);
  }
}

TEST(SliceGroupChangeCycleBits, IsTheCeilingOfLog2OfTheCycleCountPlusOne) {
  struct TCase {
    int64_t pic_size, rate;
    int bits;
  };
  const std::vector<TCase> cases = {
      {99, 1, 7},           // log2(100)
      {100, 4, 5},          // log2(26)
      {96, 32, 2},          // log2(4) exactly: no rounding up
      {63, 1, 6},           // log2(64) exactly
      {64, 1, 7},           // just above
      {97, 32, 3},          // log2(4.03)
      {0, 1, 0},            // log2(1)
      {8160, 8160, 1},      // one cycle
      {99, 0, 7},           // a rate of 0 is taken as 1
      {99, -5, 7},          // so is a negative one
      {2147483647, 1, 31},  // log2(2^31)
      {int64_t{1} << 40, 1, 32},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SliceGroupChangeCycleBits(c.pic_size, c.rate), c.bits) << c.pic_size << " / " << c.rate;
}

TEST_F(SliceHeader, SliceGroupChangeCycleIsReadWithItsComputedWidth) {
  pps.num_slice_groups_minus1 = 1;
  pps.SliceGroupChangeRate = 1;  // 99 map units: 7 bits
  for (uint32_t map_type : {3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(map_type);
    pps.slice_group_map_type = map_type;
    TBitWriter w;
    w.ue(0).ue(2).ue(0).u(4, 0).se(0);
    if (map_type != 6) w.u(7, 100);
    w.trailing();
    Run(w, 1, 0);
    EXPECT_EQ(header.slice_group_change_cycle, map_type != 6 ? 100u : 0u);
    EXPECT_EQ(Child("slice_group_change_cycle") != kNoNode, map_type != 6);
  }
}

// A list longer than the record holds: the nested parse stops, the header stops
// with it, and the tree shows what was read followed by "...".
TEST_F(SliceHeader, OverlongModificationListStopsTheHeader) {
  TLogCapture log;
  TBitWriter w;
  w.ue(0).ue(0).ue(0).u(4, 0).bits("0").bits("1");
  for (int i = 0; i < 40; ++i) w.ue(0).ue(static_cast<uint32_t>(i));
  w.ue(3).se(0).trailing();
  Run(w, 1, 0);
  EXPECT_FALSE(parsed);
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"tsv: Error in Parse_ref_pic_list_modification - too many entries."}));
  EXPECT_EQ(header.ref_pic_list_modification.Count1, kModificationEntriesPerList);
  EXPECT_EQ(header.ref_pic_list_modification.abs_diff_pic_num_minus1[33], 33u);
  const TNodeId list = Child("ref_pic_list_modification( )");
  ASSERT_NE(list, kNoNode);
  const auto& entries = tree.Children(list);
  ASSERT_EQ(entries.size(), 1u + 2 * kModificationEntriesPerList + 1);
  EXPECT_EQ(tree.Text(entries.back()), "...");
  EXPECT_EQ(tree.Text(tree.Children(tree.TopLevel()[0]).back()), "...");
  EXPECT_EQ(Child("slice_qp_delta"), kNoNode);
}

TEST_F(SliceHeader, OverlongWeightTableAndMarkingStopTheHeader) {
  pps.weighted_pred_flag = 1;
  {
    TLogCapture log;
    TBitWriter w;
    w.ue(0).ue(0).ue(0).u(4, 0).bits("1").ue(40).bits("0").ue(0).ue(0);
    for (int i = 0; i < 41; ++i) w.bits("00");
    w.bits("0").se(0).trailing();
    Run(w, 1, 1);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"tsv: Error in Parse_pred_weight_table - too many references."}));
    EXPECT_EQ(Names().back(), "...");
    EXPECT_EQ(Names()[Names().size() - 2], "pred_weight_table(");
    EXPECT_EQ(Child("dec_ref_pic_marking( )"), kNoNode);
  }
  {
    pps.weighted_pred_flag = 0;
    TLogCapture log;
    TBitWriter w;
    w.ue(0).ue(0).ue(0).u(4, 0).bits("0").bits("0").bits("1");
    for (uint32_t i = 0; i < kMaxMemoryManagementOperations + 5; ++i) w.ue(5);
    w.ue(0).se(0).trailing();
    Run(w, 1, 1);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"tsv: Error in Parse_dec_ref_pic_marking - too many operations."}));
    EXPECT_EQ(header.dec_ref_pic_marking.Count, kMaxMemoryManagementOperations);
    EXPECT_EQ(Names().back(), "...");
    EXPECT_EQ(Child("slice_qp_delta"), kNoNode);
  }
}

// Cut anywhere, a slice reads as if zeros followed the cut: no crash and no
// read or write outside the buffers.
TEST_F(SliceHeader, TruncatedSlicesReadZerosForTheMissingElements) {
  TLogCapture log;  // a list cut inside reads zeros up to its capacity
  sps.frame_mbs_only_flag = 0;
  sps.pic_order_cnt_type = 0;
  sps.log2_max_pic_order_cnt_lsb_minus4 = 2;
  pps.entropy_coding_mode_flag = 1;
  pps.weighted_bipred_idc = 1;
  pps.deblocking_filter_control_present_flag = 1;
  TBitWriter full;
  full.ue(300).ue(6).ue(3).u(4, 9).bits("0").u(6, 5).bits("1").bits("1").ue(1).ue(1);
  full.bits("1").ue(0).ue(4).ue(3).bits("0");
  full.ue(1).ue(1).bits("00").bits("1").se(2).se(-2).bits("0").bits("00").bits("00");
  full.bits("1").ue(1).ue(2).ue(0).ue(1).se(-4).ue(0).se(1).se(1).trailing();
  Run(full, 1, 1);
  ASSERT_TRUE(parsed);
  for (size_t length = 1; length < full.data().size(); ++length) {
    SCOPED_TRACE(length);
    TBitWriter cut, zero_filled;
    for (size_t i = 0; i < full.data().size(); ++i) {
      if (i < length) cut.u(8, full.data()[i]);
      zero_filled.u(8, i < length ? full.data()[i] : 0);
    }
    const std::string expected = Run(zero_filled, 1, 1);
    EXPECT_EQ(Run(cut, 1, 1), expected);
  }
  TBitWriter zeros;
  zeros.u(8, 0);
  Run(zeros, 5, 3);
  EXPECT_TRUE(parsed);
  EXPECT_EQ(Names(), (TNames{"first_mb_in_slice", "slice_type", "pic_parameter_set_id", "frame_num", "field_pic_flag",
                             "idr_pic_id", "pic_order_cnt_lsb", "num_ref_idx_active_override_flag",
                             "ref_pic_list_modification(", "dec_ref_pic_marking(", "cabac_init_idc", "slice_qp_delta",
                             "disable_deblocking_filter_idc", "slice_alpha_c0_offset_div2", "slice_beta_offset_div2"}));
}

TEST_F(SliceHeader, SliceLayerShowsTheSliceHeaderUnderTheGivenNode) {
  sps.pic_order_cnt_type = 0;
  sps.log2_max_pic_order_cnt_lsb_minus4 = 2;
  pps.entropy_coding_mode_flag = 1;
  pps.deblocking_filter_control_present_flag = 1;
  TBitWriter w;
  w.ue(0).ue(7).ue(0).u(4, 0).ue(3).u(6, 37).bits("01").se(-3).ue(0).se(-1).se(2).trailing();
  TSliceReader on(w);
  auto layer = std::make_unique<Tslice_layer_without_partitioning_rbsp>();
  EXPECT_TRUE(Parse_slice_layer_without_partitioning_rbsp(on.reader, *layer, *sps_record, 3, 5, pps));
  TSyntaxTree layer_tree;
  const TNodeId node = layer_tree.AddChild(kNoNode, "slice_layer_without_partitioning_rbsp( )");
  EXPECT_TRUE(Update_TreeView_slice_layer_without_partitioning_rbsp(layer_tree, node, *layer, 3, 5, pps, *sps_record));
  ASSERT_EQ(layer_tree.Children(node).size(), 1u);
  std::string expected = kGolden_IDR_I;
  std::string indented = "slice_layer_without_partitioning_rbsp( )\n";
  for (size_t start = 0; start < expected.size();) {
    const size_t end = expected.find('\n', start);
    indented += "  " + expected.substr(start, end - start + 1);
    start = end + 1;
  }
  EXPECT_EQ(layer_tree.ToText(), indented);
}

}  // namespace
}  // namespace velarin
