#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "parameter_set_test_support.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/vui_parameters.h"

namespace velarin {
namespace {

using test::CountTexts;
using test::TBitWriter;
using test::TLogCapture;
using test::TRbspReader;

// The HRD fields after cpb_cnt_minus1 for one CPB and 5-bit lengths 23, 23, 23, 24.
TBitWriter& OneCpbHrd(TBitWriter& w, uint32_t scale, uint32_t bit_rate_value_minus1, uint32_t cpb_size_value_minus1) {
  return w.ue(0)
      .u(4, scale)
      .u(4, scale)
      .ue(bit_rate_value_minus1)
      .ue(cpb_size_value_minus1)
      .flag(false)
      .u(5, 23)
      .u(5, 23)
      .u(5, 23)
      .u(5, 24);
}

struct TParsedVui {
  explicit TParsedVui(const TBitWriter& w) : on(w.data()) {
    parsed = Parse_vui_parameters(on.reader, record);
    shown = Update_TreeView_vui_parameters(tree, kNoNode, 1, record);
  }
  TRbspReader on;
  Tvui_parameters record{};
  TSyntaxTree tree;
  bool parsed = false;
  bool shown = false;
};

TEST(VuiTree, EveryPartPresentWithTwoHrds) {
  TBitWriter w;
  w.flag(true).u(8, 255).u(16, 4).u(16, 3);                             // aspect ratio
  w.flag(true).flag(false);                                             // overscan
  w.flag(true).u(3, 5).flag(true).flag(true).u(8, 1).u(8, 10).u(8, 0);  // video signal
  w.flag(true).ue(1).ue(2);                                             // chroma location
  w.flag(true).u(32, 1).u(32, 50).flag(true);                           // timing
  // NAL HRD with two CPBs: 1,000,000 bits/sec and 1,000,000 bits for the second.
  w.flag(true).ue(1).u(4, 0).u(4, 0).ue(0).ue(0).flag(true).ue(15624).ue(62499).flag(false);
  w.u(5, 23).u(5, 23).u(5, 23).u(5, 24);
  w.flag(true);  // VCL HRD at the largest scales
  OneCpbHrd(w, 15, 4294967294u, 0);
  w.flag(false).flag(true);                                       // low delay, pic struct
  w.flag(true).flag(true).ue(2).ue(1).ue(16).ue(16).ue(2).ue(4);  // restrictions
  w.trailing();
  TLogCapture log;
  TParsedVui vui(w);
  ASSERT_TRUE(vui.parsed);
  EXPECT_TRUE(vui.shown);
  EXPECT_EQ(vui.tree.ToText(), R"(vui_parameters ( )
  aspect_ratio_info_present_flag                   : 1 [True] (1 bit)
    aspect_ratio_idc                                 : 255 [Extended_SAR] (8 bits)
    sar_width                                        : 4 (16 bits)
    sar_height                                       : 3 (16 bits)
  overscan_info_present_flag                       : 1 [True] (1 bit)
    overscan_appropriate_flag                        : 0 [False] (1 bit)
  video_signal_type_present_flag                   : 1 [True] (1 bit)
    video_format                                     : 5 [Unspecified] (3 bits)
    video_full_range_flag                            : 1 [True] (1 bit)
    colour_description_present_flag                  : 1 [True] (1 bit)
      colour_primaries                                 : 1 [ITU-R BT.709-5] (8 bits)
      transfer_characteristics                         : 10 [Logarithmic (316,22777:1)] (8 bits)
      matrix_coefficients                              : 0 [GBR] (8 bits)
  chroma_loc_info_present_flag                     : 1 [True] (1 bit)
    chroma_sample_loc_type_top_field                 : 1 (v bits)
    chroma_sample_loc_type_bottom_field              : 2 (v bits)
  timing_info_present_flag                         : 1 [True] (1 bit)
    num_units_in_tick                                : 1 (32 bits)
    time_scale                                       : 50 [25 fps] (32 bits)
    fixed_frame_rate_flag                            : 1 [True] (1 bit)
  nal_hrd_parameters_present_flag                  : 1 [True] (1 bit)
  hrd_parameters( )
    cpb_cnt_minus1                         : 1 (v bits)
    bit_rate_scale                         : 0 (4 bits)
    cpb_size_scale                         : 0 (4 bits)
    cpb[0]
      bit_rate_value_minus1[0]               : 0 [64 bits/sec] (v bits)
      cpb_size_value_minus1[0]               : 0 [16 bits] (v bits)
      cbr_flag[0]                            : 1 [True] (1 bit)
    cpb[1]
      bit_rate_value_minus1[1]               : 15624 [1000000 bits/sec] (v bits)
      cpb_size_value_minus1[1]               : 62499 [1000000 bits] (v bits)
      cbr_flag[1]                            : 0 [False] (1 bit)
    initial_cpb_removal_delay_length_minus1 : 23 (5 bits)
    cpb_removal_delay_length_minus1        : 23 (5 bits)
    dpb_output_delay_length_minus1         : 23 (5 bits)
    time_offset_length                     : 24 (5 bits)
  vcl_hrd_parameters_present_flag                  : 1 [True] (1 bit)
  hrd_parameters( )
    cpb_cnt_minus1                         : 0 (v bits)
    bit_rate_scale                         : 15 (4 bits)
    cpb_size_scale                         : 15 (4 bits)
    cpb[0]
      bit_rate_value_minus1[0]               : 4294967294 [9007199252643840 bits/sec] (v bits)
      cpb_size_value_minus1[0]               : 0 [524288 bits] (v bits)
      cbr_flag[0]                            : 0 [False] (1 bit)
    initial_cpb_removal_delay_length_minus1 : 23 (5 bits)
    cpb_removal_delay_length_minus1        : 23 (5 bits)
    dpb_output_delay_length_minus1         : 23 (5 bits)
    time_offset_length                     : 24 (5 bits)
  low_delay_hrd_flag                               : 0 [False] (1 bit)
  pic_struct_present_flag                          : 1 [True] (1 bit)
  bitstream_restriction_flag                       : 1 [True] (1 bit)
    motion_vectors_over_pic_boundaries_flag          : 1 [True] (1 bit)
    max_bytes_per_pic_denom                          : 2 (v bits)
    max_bits_per_mb_denom                            : 1 (v bits)
    log2_max_mv_length_horizontal                    : 16 (v bits)
    log2_max_mv_length_vertical                      : 16 (v bits)
    max_num_reorder_frames                           : 2 (v bits)
    max_dec_frame_buffering                          : 4 (v bits)
)");
  EXPECT_EQ(vui.record.hrd_parameters_vcl.bit_rate_value_minus1[0], 4294967294u);
  EXPECT_EQ(HrdBitRate(vui.record.hrd_parameters_vcl, 0), 9007199252643840u);
  EXPECT_FALSE(vui.on.reader.more_rbsp_data());  // every element read, the trailing bits left
  EXPECT_TRUE(log.Lines.empty());
}

TEST(VuiTree, FlagsOffShowNoChildren) {
  TBitWriter w;
  w.bits("000000000").trailing();  // every flag 0
  TParsedVui vui(w);
  ASSERT_TRUE(vui.parsed);
  EXPECT_EQ(vui.tree.ToText(), R"(vui_parameters ( )
  aspect_ratio_info_present_flag                   : 0 [False] (1 bit)
  overscan_info_present_flag                       : 0 [False] (1 bit)
  video_signal_type_present_flag                   : 0 [False] (1 bit)
  chroma_loc_info_present_flag                     : 0 [False] (1 bit)
  timing_info_present_flag                         : 0 [False] (1 bit)
  nal_hrd_parameters_present_flag                  : 0 [False] (1 bit)
  vcl_hrd_parameters_present_flag                  : 0 [False] (1 bit)
  pic_struct_present_flag                          : 0 [False] (1 bit)
  bitstream_restriction_flag                       : 0 [False] (1 bit)
)");
}

TEST(VuiTree, ReservedAspectRatioHasNoSarNodes) {
  TBitWriter w;
  w.flag(true).u(8, 17).bits("00000000").trailing();
  TParsedVui vui(w);
  ASSERT_TRUE(vui.parsed);
  const auto texts = vui.tree.DepthFirstTexts();
  EXPECT_EQ(texts[2], "aspect_ratio_idc                                 : 17 [Reserved] (8 bits)");
  EXPECT_EQ(texts[3], "overscan_info_present_flag                       : 0 [False] (1 bit)");
}

TEST(VuiNames, RangeEdges) {
  EXPECT_STREQ(GetAspectRatioName(16), "2:1");
  EXPECT_STREQ(GetAspectRatioName(254), "Reserved");
  EXPECT_STREQ(GetAspectRatioName(256), "Undefined");
  EXPECT_STREQ(GetVideoFormatName(7), "Reserved");
  EXPECT_STREQ(GetVideoFormatName(8), "Undefined");
  EXPECT_STREQ(GetColourPrimariesName(8), "Generic film");
  EXPECT_STREQ(GetColourPrimariesName(255), "Reserved");
  EXPECT_STREQ(GetColourPrimariesName(256), "Undefined");
  EXPECT_STREQ(GetTransferCharacteristicsName(12), "ITU-R BT.1361");
  EXPECT_STREQ(GetTransferCharacteristicsName(13), "Reserved");
  EXPECT_STREQ(GetMatrixCoefficientsName(4), "USFCCT 47 CFR 73.682");
  EXPECT_STREQ(GetMatrixCoefficientsName(9), "Reserved");
  EXPECT_STREQ(GetMatrixCoefficientsName(1000), "Undefined");
}

TEST(FrameRate, Texts) {
  struct Row {
    uint32_t num_units_in_tick, time_scale, fixed;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {1, 50, 1, "25 fps"},
      {1, 50, 0, "variable fps"},
      {0, 50, 0, "variable fps"},
      {1, 48, 1, "24 fps"},
      {1000, 59940, 1, "29.970 fps"},
      {1001, 60000, 1, "29.970 fps"},
      {1001, 48000, 1, "23.976 fps"},
      {1, 0, 1, "0 fps"},
      {1, 4294967295u, 1, "2147483647.500 fps"},
      {0, 50, 1, std::nullopt},
      {0x80000000u, 50, 1, std::nullopt},  // 2 x num_units_in_tick wraps to 0
      {0x80000001u, 50, 1, "25 fps"},      // ... and to 2
  };
  for (const Row& row : rows)
    EXPECT_EQ(FrameRateText(row.num_units_in_tick, row.time_scale, row.fixed), row.expected)
        << row.num_units_in_tick << " " << row.time_scale;
}

TEST(VuiTree, ZeroTickWithFixedRateStopsBeforeTimeScale) {
  TBitWriter w;
  w.bits("0000").flag(true).u(32, 0).u(32, 50).flag(true).bits("00000").trailing();
  TLogCapture log;
  TParsedVui vui(w);
  EXPECT_TRUE(vui.parsed);
  EXPECT_FALSE(vui.shown);
  EXPECT_EQ(log.Lines, std::vector<std::string>{"tsv: Error in Update_TreeView_vui_parameters call..."});
  const auto texts = vui.tree.DepthFirstTexts();
  EXPECT_EQ(texts.back(), "num_units_in_tick                                : 0 (32 bits)");
  EXPECT_EQ(texts.size(), 7u);
}

TEST(Hrd, SmallestScalesAndLargestCpbCount) {
  TBitWriter w;
  w.ue(31).u(4, 0).u(4, 0);
  for (uint32_t i = 0; i < 32; ++i) w.ue(i).ue(0).flag(i == 31);
  w.u(5, 1).u(5, 2).u(5, 3).u(5, 4).trailing();
  TRbspReader on(w.data());
  Thrd_parameters hrd{};
  ASSERT_TRUE(Parse_hrd_parameters(on.reader, hrd));
  EXPECT_FALSE(IsCut_hrd_parameters(hrd));
  EXPECT_EQ(hrd.bit_rate_value_minus1[31], 31u);
  EXPECT_EQ(hrd.cbr_flag[31], 1u);
  EXPECT_EQ(hrd.time_offset_length, 4u);
  TSyntaxTree tree;
  ASSERT_TRUE(Update_TreeView_hrd_parameters(tree, kNoNode, hrd));
  EXPECT_EQ(CountTexts(tree, "bit_rate_value_minus1[0]               : 0 [64 bits/sec] (v bits)"), 1);
  EXPECT_EQ(CountTexts(tree, "cpb_size_value_minus1[0]               : 0 [16 bits] (v bits)"), 1);
  EXPECT_EQ(CountTexts(tree, "cpb[31]"), 1);
  EXPECT_EQ(CountTexts(tree, "bit_rate_value_minus1[31]              : 31 [2048 bits/sec] (v bits)"), 1);
  EXPECT_EQ(tree.DepthFirstTexts().back(), "time_offset_length                     : 4 (5 bits)");
}

// A CPB count beyond the arrays stops the HRD, and with it the VUI and the SPS:
// one log line, the count kept, "..." after it and nothing else.
TEST(HrdCapacity, CpbCountOf33IsCutInsideTheSps) {
  TBitWriter w;
  w.u(8, 77).u(8, 0).u(8, 30).ue(0);                                               // profile, flags, level, id
  w.ue(0).ue(2).ue(1).flag(false).ue(10).ue(8).flag(true).flag(true).flag(false);  // up to cropping
  w.flag(true);                                                                    // VUI
  w.bits("0000").flag(false);                                                      // no timing
  w.flag(true).ue(32).u(4, 1).u(4, 1);                                             // NAL HRD with cpb_cnt_minus1 32
  for (int i = 0; i < 40; ++i) w.ue(1);
  w.trailing();
  TLogCapture log;
  TRbspReader on(w.data());
  Tseq_parameter_set_rbsp sps{};
  EXPECT_FALSE(Parse_seq_parameter_set_rbsp(on.reader, sps));
  EXPECT_EQ(log.Lines, std::vector<std::string>{"tsv: Error in Parse_hrd_parameters - cpb_cnt_minus1 out of range."});
  const Tvui_parameters& vui = sps.seq_parameter_set_data.vui_parameters;
  EXPECT_EQ(vui.hrd_parameters_nal.cpb_cnt_minus1, 32u);
  EXPECT_EQ(vui.hrd_parameters_nal.bit_rate_scale, 0u);  // not read
  EXPECT_EQ(vui.vcl_hrd_parameters_present_flag, 0u);
  EXPECT_TRUE(IsCut_vui_parameters(vui));
  EXPECT_TRUE(IsCut_seq_parameter_set_data(sps.seq_parameter_set_data));
  // The picture size was read before the VUI, so the derived values stand.
  EXPECT_EQ(sps.seq_parameter_set_data.PicWidthInMbs, 11);

  TSyntaxTree tree;
  EXPECT_TRUE(Update_TreeView_seq_parameter_set_rbsp(tree, kNoNode, sps));
  const auto texts = tree.DepthFirstTexts();
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[texts.size() - 4], "nal_hrd_parameters_present_flag                  : 1 [True] (1 bit)");
  EXPECT_EQ(texts[texts.size() - 3], "hrd_parameters( )");
  EXPECT_EQ(texts[texts.size() - 2], "cpb_cnt_minus1                         : 32 (v bits)");
  EXPECT_EQ(texts.back(), "...");
}

TEST(HrdCapacity, HugeCountFromGarbageIsCut) {
  TLogCapture log;
  TRbspReader on(std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF});
  Thrd_parameters hrd{};
  EXPECT_FALSE(Parse_hrd_parameters(on.reader, hrd));
  EXPECT_GE(hrd.cpb_cnt_minus1, kMaxCpbCount);
  EXPECT_EQ(log.Lines.size(), 1u);
}

TEST(VuiTruncated, EveryPrefixParsesWithoutHarm) {
  TBitWriter w;
  w.flag(true).u(8, 255).u(16, 4).u(16, 3).flag(true).flag(true).flag(true).u(3, 1).flag(false).flag(true);
  w.u(8, 1).u(8, 1).u(8, 1).flag(true).ue(0).ue(0).flag(true).u(32, 1001).u(32, 60000).flag(true);
  w.flag(true).ue(2).u(4, 3).u(4, 3);
  for (int i = 0; i < 3; ++i) w.ue(1000).ue(2000).flag(true);
  w.u(5, 23).u(5, 23).u(5, 23).u(5, 24).flag(false).flag(false).flag(true).flag(true);
  w.flag(false).ue(2).ue(1).ue(16).ue(16).ue(2).ue(4).trailing();
  const std::vector<uint8_t> full = w.data();
  for (size_t n = 1; n <= full.size(); ++n) {
    TLogCapture log;
    TRbspReader on(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
    Tvui_parameters vui{};
    EXPECT_TRUE(Parse_vui_parameters(on.reader, vui)) << n;
    TSyntaxTree tree;
    Update_TreeView_vui_parameters(tree, kNoNode, 1, vui);
    EXPECT_GE(tree.Count(), 6) << n;
  }
}

}  // namespace
}  // namespace velarin
