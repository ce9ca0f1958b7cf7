// The AVC payloads that need no HRD: their records and exact subtrees, their
// conditional elements, and the counts that exceed a record's arrays.
#include <gtest/gtest.h>

#include "sei_test_util.h"
#include "syntax/film_grain_characteristics.h"
#include "syntax/post_filter_hint.h"

namespace velarin::test {
namespace {

// The tree of a unit holding one message of Type with the given payload bits.
std::string OneMessageTree(uint32_t Type, TBitWriter Payload, const TParameterSets& Sets = TParameterSets()) {
  return SeiTreeText(Unit({Message(Type, Bytes(Payload))}), Sets);
}

std::string Expected(uint32_t Type, size_t Size, const char* Name, const std::string& Payload) {
  return N(0, "sei_rbsp( )") + Head(1, Type, static_cast<uint32_t>(Size), Name) + Payload;
}

TEST(SeiPanScanRect, RectanglesUnderTheCancelFlag) {
  TBitWriter w;
  w.ue(1).flag(false).ue(1).se(-4).se(4).se(0).se(-2).se(1).se(2).se(3).se(4).ue(5);
  EXPECT_EQ(
      OneMessageTree(2, w),
      Expected(
          2, Bytes(w).size(), "pan_scan_rect( )",
          L(4, "pan_scan_rect_id", "1 (v bits)") + L(4, "pan_scan_rect_cancel_flag", "0 (1 bit)") +
              L(5, "pan_scan_cnt_minus1", "1 (v bits)") + L(5, "pan_scan_rect_left_offset[0]", "-4 (v bits)") +
              L(5, "pan_scan_rect_right_offset[0]", "4 (v bits)") + L(5, "pan_scan_rect_top_offset[0]", "0 (v bits)") +
              L(5, "pan_scan_rect_bottom_offset[0]", "-2 (v bits)") +
              L(5, "pan_scan_rect_left_offset[1]", "1 (v bits)") + L(5, "pan_scan_rect_right_offset[1]", "2 (v bits)") +
              L(5, "pan_scan_rect_top_offset[1]", "3 (v bits)") + L(5, "pan_scan_rect_bottom_offset[1]", "4 (v bits)") +
              L(5, "pan_scan_rect_repetition_period", "5 (v bits)")));
}

TEST(SeiPanScanRect, CancelledOrTooManyRectangles) {
  TBitWriter cancelled;
  cancelled.ue(2).flag(true).ue(7);
  EXPECT_EQ(OneMessageTree(2, cancelled),
            Expected(2, Bytes(cancelled).size(), "pan_scan_rect( )",
                     L(4, "pan_scan_rect_id", "2 (v bits)") + L(4, "pan_scan_rect_cancel_flag", "1 (1 bit)")));

  TLogCapture log;
  TBitWriter too_many;
  too_many.ue(0).flag(false).ue(3).se(1).se(1).se(1).se(1);
  EXPECT_EQ(OneMessageTree(2, too_many),
            Expected(2, Bytes(too_many).size(), "pan_scan_rect( )",
                     L(4, "pan_scan_rect_id", "0 (v bits)") + L(4, "pan_scan_rect_cancel_flag", "0 (1 bit)") +
                         L(5, "pan_scan_cnt_minus1", "3 (v bits)") + N(5, "...")));
  EXPECT_EQ(log.Lines, std::vector<std::string>{
                           "vld: Error in Parse_sei_message - pan_scan_rect : pan_scan_cnt_minus1 out of bounds"});
}

TEST(SeiSceneInfo, TransitionMeaningAndSecondScene) {
  struct TCase {
    TBitWriter Payload;
    std::string Shown;
  };
  const TCase cases[] = {
      {TBitWriter().flag(true).ue(3).ue(9).ue(4),
       L(4, "scene_info_present_flag", "1 [True] (1 bit)") + L(5, "scene_id", "3 (v bits)") +
           L(5, "scene_transition_type", "9 [ ] (v bits)") + L(5, "second_scene_id", "4 (v bits)")},
      {TBitWriter().flag(true).ue(1).ue(3).ue(4),
       L(4, "scene_info_present_flag", "1 [True] (1 bit)") + L(5, "scene_id", "1 (v bits)") +
           L(5, "scene_transition_type", "3 [Unspecified transition from or to constant colour] (v bits)")},
      {TBitWriter().flag(false).ue(1), L(4, "scene_info_present_flag", "0 [False] (1 bit)")},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(OneMessageTree(9, c.Payload), Expected(9, Bytes(c.Payload).size(), "scene_info( )", c.Shown));
}

TEST(SeiSubSequence, InfoLayersAndCharacteristics) {
  TBitWriter info;
  info.ue(1).ue(2).flag(true).flag(false).flag(true).flag(true).ue(6);
  TBitWriter layers;
  layers.ue(1).flag(true).u(16, 500).u(16, 25).flag(false).u(16, 1000).u(16, 50);
  TBitWriter characteristics;
  characteristics.ue(1).ue(3).flag(true).u(32, 0x80000001).flag(true).flag(false).u(16, 64).u(16, 30).ue(2);
  characteristics.ue(0).ue(4).flag(true).ue(1).ue(5).flag(false);
  const auto unit = Unit({Message(10, Bytes(info)), Message(11, Bytes(layers)), Message(12, Bytes(characteristics))});
  EXPECT_EQ(SeiTreeText(unit, TParameterSets()),
            N(0, "sei_rbsp( )") + Head(1, 10, 2, "sub_seq_info( )") + L(4, "sub_seq_layer_num", "1 (v bits)") +
                L(4, "sub_seq_id", "2 (v bits)") + L(4, "first_ref_pic_flag", "1 [True] (1 bit)") +
                L(4, "leading_non_ref_pic_flag", "0 [False] (1 bit)") + L(4, "last_pic_flag", "1 [True] (1 bit)") +
                L(4, "sub_seq_frame_num_flag", "1 [True] (1 bit)") + L(5, "sub_seq_frame_num", "6 (v bits)") +
                Head(1, 11, static_cast<uint32_t>(Bytes(layers).size()), "sub_seq_layer_characteristics( )") +
                L(4, "num_sub_seq_layers_minus1", "1 (v bits)") +
                L(5, "accurate_statistics_flag[0]", "1 [True] (1 bit)") + L(5, "average_bit_rate[0]", "500 (16 bits)") +
                L(5, "average_frame_rate[0]", "25 (16 bits)") +
                L(5, "accurate_statistics_flag[1]", "0 [False] (1 bit)") +
                L(5, "average_bit_rate[1]", "1000 (16 bits)") + L(5, "average_frame_rate[1]", "50 (16 bits)") +
                Head(1, 12, static_cast<uint32_t>(Bytes(characteristics).size()), "sub_seq_characteristics( )") +
                L(4, "sub_seq_layer_num", "1 (v bits)") + L(4, "sub_seq_id", "3 (v bits)") +
                L(4, "duration_flag", "1 [True] (1 bit)") + L(5, "sub_seq_duration", "2147483649 (32 bits)") +
                L(4, "average_rate_flag", "1 [True] (1 bit)") + L(5, "accurate_statistics_flag", "0 [False] (1 bit)") +
                L(5, "average_bit_rate", "64 (16 bits)") + L(5, "average_frame_rate", "30 (16 bits)") +
                L(4, "num_referenced_subseqs", "2 (v bits)") + L(5, "ref_sub_seq_layer_num[0]", "0 (v bits)") +
                L(5, "ref_sub_seq_id[0]", "4 (v bits)") + L(5, "ref_sub_seq_direction[0]", "1 (1 bit)") +
                L(5, "ref_sub_seq_layer_num[1]", "1 (v bits)") + L(5, "ref_sub_seq_id[1]", "5 (v bits)") +
                L(5, "ref_sub_seq_direction[1]", "0 (1 bit)"));
}

TEST(SeiSubSequence, CountsBeyondTheRecordStopThePayload) {
  struct TCase {
    uint32_t Type;
    TBitWriter Payload;
    const char* Name;
    std::string Shown;
    const char* Line;
  };
  const TCase cases[] = {
      {11, TBitWriter().ue(256).flag(true).u(16, 1).u(16, 1), "sub_seq_layer_characteristics( )",
       L(4, "num_sub_seq_layers_minus1", "256 (v bits)") + N(5, "..."),
       "vld: Error in Parse_sei_message - sub_seq_layer_characteristics : num_sub_seq_layers_minus1 out of bounds"},
      {12, TBitWriter().ue(0).ue(0).flag(false).flag(false).ue(257).ue(1), "sub_seq_characteristics( )",
       L(4, "sub_seq_layer_num", "0 (v bits)") + L(4, "sub_seq_id", "0 (v bits)") +
           L(4, "duration_flag", "0 [False] (1 bit)") + L(4, "average_rate_flag", "0 [False] (1 bit)") +
           L(4, "num_referenced_subseqs", "257 (v bits)") + N(5, "..."),
       "vld: Error in Parse_sei_message - sub_seq_characteristics : num_referenced_subseqs out of bounds"},
  };
  for (const TCase& c : cases) {
    TLogCapture log;
    EXPECT_EQ(OneMessageTree(c.Type, c.Payload), Expected(c.Type, Bytes(c.Payload).size(), c.Name, c.Shown));
    EXPECT_EQ(log.Lines, std::vector<std::string>{c.Line});
  }
}

TEST(SeiSmallPayloads, FreezeSnapshotAndRefinement) {
  const auto unit = Unit({Message(13, Bytes(TBitWriter().ue(3))), Message(15, Bytes(TBitWriter().ue(8))),
                          Message(16, Bytes(TBitWriter().ue(1).ue(2))), Message(17, Bytes(TBitWriter().ue(1))),
                          Message(14, {0x00}, 1)});
  EXPECT_EQ(SeiTreeText(unit, TParameterSets()),
            N(0, "sei_rbsp( )") + Head(1, 13, 1, "full_frame_freeze( )") +
                L(4, "full_frame_freeze_repetition_period", "3 (v bits)") + Head(1, 15, 1, "full_frame_snapshot( )") +
                L(4, "snapshot_id", "8 (v bits)") + Head(1, 16, 1, "progressive_refinement_segment_start( )") +
                L(4, "progressive_refinement_id", "1 (v bits)") + L(4, "num_refinement_steps_minus1", "2 (v bits)") +
                Head(1, 17, 1, "progressive_refinement_segment_end( )") +
                L(4, "progressive_refinement_id", "1 (v bits)") + Head(1, 14, 1, "full_frame_freeze_release( )"));
}

TEST(SeiMotionConstrainedSliceGroupSet, IdsFollowThePpsSliceGroups) {
  TParameterSets sets;
  sets.PPS->num_slice_groups_minus1 = 4;  // five groups: ids of 3 bits
  TBitWriter w;
  w.ue(7);
  for (uint32_t i = 0; i < 8; ++i) w.u(3, i % 5);
  w.flag(true).flag(true).ue(2);
  std::string ids;
  for (uint32_t i = 0; i < 8; ++i)
    ids += L(4, "slice_group_id[" + std::to_string(i) + "]", std::to_string(i % 5) + " (v bits)");
  EXPECT_EQ(OneMessageTree(18, w, sets),
            Expected(18, Bytes(w).size(), "motion_constrained_slice_group_set( )",
                     L(4, "num_slice_groups_in_set_minus1", "7 (v bits)") + ids +
                         L(4, "exact_sample_value_match_flag", "1 [True] (1 bit)") +
                         L(4, "pan_scan_rect_flag", "1 [True] (1 bit)") + L(5, "pan_scan_rect_id", "2 (v bits)")));

  sets.PPS->num_slice_groups_minus1 = 0;  // one group: no ids at all
  TBitWriter single;
  single.ue(1).flag(false).flag(false);
  EXPECT_EQ(OneMessageTree(18, single, sets), Expected(18, 1, "motion_constrained_slice_group_set( )",
                                                       L(4, "num_slice_groups_in_set_minus1", "1 (v bits)") +
                                                           L(4, "exact_sample_value_match_flag", "0 [False] (1 bit)") +
                                                           L(4, "pan_scan_rect_flag", "0 [False] (1 bit)")));
}

TEST(SeiMotionConstrainedSliceGroupSet, MoreThanEightGroupsDropTheMessageAndEndTheList) {
  TLogCapture log;
  TParameterSets sets;
  sets.PPS->num_slice_groups_minus1 = 7;
  TBitWriter w;
  w.ue(8);
  for (int i = 0; i < 9; ++i) w.u(3, 1);
  w.flag(false).flag(false);
  const auto sei = ParseSei(Unit({Message(6, Bytes(TBitWriter().ue(0).u(4, 0))), Message(18, Bytes(w)),
                                  Message(6, Bytes(TBitWriter().ue(0).u(4, 0)))}),
                            sets);
  EXPECT_EQ(sei->FCount, 1u);
  EXPECT_EQ(log.Lines,
            std::vector<std::string>{"vld: Error in Parse_sei_message - motion_constrained_slice_group_set : "
                                     "num_slice_groups_in_set_minus1 out of bounds"});
}

TEST(SeiFilmGrainCharacteristics, ComponentModelsHangUnderTheirFlags) {
  TBitWriter w;
  w.flag(false).u(2, 1).flag(true).u(3, 2).u(3, 1).flag(true).u(8, 1).u(8, 13).u(8, 9);
  w.u(2, 0).u(4, 6).flag(true).flag(false).flag(true);
  w.u(8, 1).u(3, 0).u(8, 0).u(8, 99).se(-5).u(8, 100).u(8, 255).se(3);  // component 0: two intervals, one value
  w.u(8, 0).u(3, 1).u(8, 10).u(8, 20).se(1).se(-1);                     // component 2: one interval, two values
  w.ue(4);
  EXPECT_EQ(
      OneMessageTree(19, w),
      Expected(19, Bytes(w).size(), "film_grain_characteristics( )",
               L(4, "film_grain_characteristics_cancel_flag", "0 [False] (1 bit)") +
                   L(5, "model_id", "1 [Auto-regression] (2 bits)") +
                   L(5, "separate_colour_description_present_flag", "1 [True] (1 bit)") +
                   L(6, "film_grain_bit_depth_luma_minus8", "2 (3 bits)") +
                   L(6, "film_grain_bit_depth_chroma_minus8", "1 (3 bits)") +
                   L(6, "film_grain_full_range_flag", "1 [True] (1 bit)") +
                   L(6, "film_grain_colour_primaries", "1 (8 bits)") +
                   L(6, "film_grain_transfer_characteristics", "13 (8 bits)") +
                   L(6, "film_grain_matrix_coefficients", "9 (8 bits)") +
                   L(5, "blending_mode_id", "0 [Additive] (2 bits)") + L(5, "log2_scale_factor", "6 (4 bits)") +
                   L(5, "comp_model_present_flag[0]", "1 [True] (1 bit)") +
                   L(6, "num_intensity_intervals_minus1[0]", "1 (8 bits)") +
                   L(6, "num_model_values_minus1[0]", "0 (3 bits)") +
                   L(6, "intensity_interval_lower_bound[0][0]", "0 (8 bits)") +
                   L(6, "intensity_interval_upper_bound[0][0]", "99 (8 bits)") +
                   L(6, "comp_model_value[0][0][0]", "-5 (v bits)") +
                   L(6, "intensity_interval_lower_bound[0][1]", "100 (8 bits)") +
                   L(6, "intensity_interval_upper_bound[0][1]", "255 (8 bits)") +
                   L(6, "comp_model_value[0][1][0]", "3 (v bits)") +
                   L(5, "comp_model_present_flag[1]", "0 [False] (1 bit)") +
                   L(5, "comp_model_present_flag[2]", "1 [True] (1 bit)") +
                   L(6, "num_intensity_intervals_minus1[2]", "0 (8 bits)") +
                   L(6, "num_model_values_minus1[2]", "1 (3 bits)") +
                   L(6, "intensity_interval_lower_bound[2][0]", "10 (8 bits)") +
                   L(6, "intensity_interval_upper_bound[2][0]", "20 (8 bits)") +
                   L(6, "comp_model_value[2][0][0]", "1 (v bits)") + L(6, "comp_model_value[2][0][1]", "-1 (v bits)") +
                   L(5, "film_grain_characteristics_repetition_period", "4 (v bits)")));
}

TEST(SeiFilmGrainCharacteristics, FullTablesFitTheRecord) {
  TBitWriter w;
  w.flag(false).u(2, 0).flag(false).u(2, 3).u(4, 0).flag(true).flag(true).flag(true);
  for (int c = 0; c < 3; ++c) {
    w.u(8, 255).u(3, 7);
    for (int i = 0; i < 256; ++i) {
      w.u(8, i).u(8, i);
      for (int j = 0; j < 8; ++j) w.se(c - j);
    }
  }
  w.ue(0);
  const auto sei = ParseSei(Unit({Message(19, Bytes(w))}), TParameterSets());
  ASSERT_EQ(sei->FCount, 1u);
  const Tfilm_grain_characteristics& fg = *sei->Fsei_message[0]->Record.Get<Tfilm_grain_characteristics>();
  EXPECT_EQ(fg.intensity_interval_upper_bound[2][255], 255u);
  EXPECT_EQ(fg.comp_model_value[2][255][7], -5);
  EXPECT_STREQ(GetBlendingModeName(3), "Reserved");
  EXPECT_STREQ(GetFilmGrainModelName(0), "Frequency filtering");
}

TEST(SeiDisplayPayloads, DeblockingPreferenceAndStereoInfo) {
  struct TCase {
    uint32_t Type;
    TBitWriter Payload;
    const char* Name;
    std::string Shown;
  };
  const TCase cases[] = {
      {20, TBitWriter().flag(false).flag(true).flag(false).ue(2), "deblocking_filter_display_preference( )",
       L(4, "deblocking_display_preference_cancel_flag", "0 [False] (1 bit)") +
           L(5, "display_prior_to_deblocking_preferred_flag", "1 [True] (1 bit)") +
           L(5, "dec_frame_buffering_constraint_flag", "0 [False] (1 bit)") +
           L(5, "deblocking_display_preference_repetition_period", "2 (v bits)")},
      {20, TBitWriter().flag(true).flag(true), "deblocking_filter_display_preference( )",
       L(4, "deblocking_display_preference_cancel_flag", "1 [True] (1 bit)")},
      {21, TBitWriter().flag(true).flag(false).flag(true).flag(false), "stereo_video_info( )",
       L(4, "field_views_flag", "1 [True] (1 bit)") + L(5, "top_field_is_left_view_flag", "0 [False] (1 bit)") +
           L(4, "left_view_self_contained_flag", "1 [True] (1 bit)") +
           L(4, "right_view_self_contained_flag", "0 [False] (1 bit)")},
      {21, TBitWriter().flag(false).flag(true).flag(true).flag(false).flag(true), "stereo_video_info( )",
       L(4, "field_views_flag", "0 [False] (1 bit)") + L(5, "current_frame_is_left_view_flag", "1 [True] (1 bit)") +
           L(5, "next_frame_is_second_view_flag", "1 [True] (1 bit)") +
           L(4, "left_view_self_contained_flag", "0 [False] (1 bit)") +
           L(4, "right_view_self_contained_flag", "1 [True] (1 bit)")},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(OneMessageTree(c.Type, c.Payload), Expected(c.Type, Bytes(c.Payload).size(), c.Name, c.Shown));
}

TEST(SeiPostFilterHint, OneRowOfTwoGivesSixCoefficients) {
  TBitWriter w;
  w.ue(1).ue(2).u(2, 1).se(1).se(-2).se(3).se(-4).se(5).se(-6).flag(true);
  EXPECT_EQ(OneMessageTree(22, w),
            Expected(22, Bytes(w).size(), "post_filter_hint( )",
                     L(4, "filter_hint_size_y", "1 (v bits)") + L(4, "filter_hint_size_x", "2 (v bits)") +
                         L(4, "filter_hint_type", "1 (2 bits)") + L(4, "filter_hint[0][0][0]", "1 (v bits)") +
                         L(4, "filter_hint[0][0][1]", "-2 (v bits)") + L(4, "filter_hint[1][0][0]", "3 (v bits)") +
                         L(4, "filter_hint[1][0][1]", "-4 (v bits)") + L(4, "filter_hint[2][0][0]", "5 (v bits)") +
                         L(4, "filter_hint[2][0][1]", "-6 (v bits)") + L(4, "additional_extension_flag", "1 (1 bit)")));
}

TEST(SeiPostFilterHint, SizeBeyondFifteenStopsBeforeTheCoefficients) {
  const struct {
    uint32_t SizeY, SizeX;
    const char* Element;
  } cases[] = {{16, 1, "filter_hint_size_y"}, {1, 16, "filter_hint_size_x"}};
  for (const auto& c : cases) {
    TLogCapture log;
    TBitWriter w;
    w.ue(c.SizeY).ue(c.SizeX).u(2, 0).se(1).se(1);
    EXPECT_EQ(OneMessageTree(22, w), Expected(22, Bytes(w).size(), "post_filter_hint( )",
                                              L(4, "filter_hint_size_y", std::to_string(c.SizeY) + " (v bits)") +
                                                  L(4, "filter_hint_size_x", std::to_string(c.SizeX) + " (v bits)") +
                                                  L(4, "filter_hint_type", "0 (2 bits)") + N(4, "...")));
    EXPECT_EQ(log.Lines, std::vector<std::string>{"vld: Error in Parse_sei_message - post_filter_hint : " +
                                                  std::string(c.Element) + " out of bounds"});
  }
  TBitWriter full;
  full.ue(15).ue(15).u(2, 0);
  for (int i = 0; i < 3 * 15 * 15; ++i) full.se(i);
  full.flag(true);
  const auto sei = ParseSei(Unit({Message(22, Bytes(full))}), TParameterSets());
  const Tpost_filter_hint& hint = *sei->Fsei_message[0]->Record.Get<Tpost_filter_hint>();
  EXPECT_EQ(hint.filter_hint[2][14][14], 3 * 15 * 15 - 1);
  EXPECT_EQ(hint.additional_extension_flag, 1u);
}

TEST(SeiFramePackingArrangement, GridPositionsOnlyWithoutQuincunxOrTemporalInterleaving) {
  auto payload = [](uint32_t type, bool quincunx) {
    TBitWriter w;
    w.ue(1).flag(false).u(7, type).flag(quincunx).u(6, 1).flag(false).flag(true).flag(false).flag(true);
    w.flag(false).flag(true);
    if (!quincunx && type != 5) w.u(4, 1).u(4, 2).u(4, 3).u(4, 4);
    w.u(8, 0).ue(1).flag(false);
    return w;
  };
  auto shown = [](uint32_t type, bool quincunx) {
    std::string grid;
    if (!quincunx && type != 5)
      grid = L(6, "frame0_grid_position_x", "1 (4 bits)") + L(6, "frame0_grid_position_y", "2 (4 bits)") +
             L(6, "frame1_grid_position_x", "3 (4 bits)") + L(6, "frame1_grid_position_y", "4 (4 bits)");
    const std::string q = quincunx ? "1 [True] (1 bit)" : "0 [False] (1 bit)";
    return L(4, "frame_packing_arrangement_id", "1 (v bits)") +
           L(4, "frame_packing_arrangement_cancel_flag", "0 [False] (1 bit)") +
           L(5, "frame_packing_arrangement_type", std::to_string(type) + " (7 bits)") +
           L(5, "quincunx_sampling_flag", q) + L(5, "content_interpretation_type", "1 (6 bits)") +
           L(5, "spatial_flipping_flag", "0 [False] (1 bit)") + L(5, "frame0_flipped_flag", "1 [True] (1 bit)") +
           L(5, "field_views_flag", "0 [False] (1 bit)") + L(5, "current_frame_is_frame0_flag", "1 [True] (1 bit)") +
           L(5, "frame0_self_contained_flag", "0 [False] (1 bit)") +
           L(5, "frame1_self_contained_flag", "1 [True] (1 bit)") + grid +
           L(5, "frame_packing_arrangement_reserved_byte", "0 (8 bits)") +
           L(5, "frame_packing_arrangement_repetition_period", "1 (v bits)") +
           L(4, "frame_packing_arrangement_extension_flag", "0 [False] (1 bit)");
  };
  const struct {
    uint32_t Type;
    bool Quincunx;
  } cases[] = {{3, false}, {3, true}, {5, false}};
  for (const auto& c : cases) {
    const TBitWriter w = payload(c.Type, c.Quincunx);
    EXPECT_EQ(OneMessageTree(45, w),
              Expected(45, Bytes(w).size(), "frame_packing_arrangement( )", shown(c.Type, c.Quincunx)))
        << c.Type << c.Quincunx;
  }
  TBitWriter cancelled;
  cancelled.ue(0).flag(true).flag(true);
  EXPECT_EQ(OneMessageTree(45, cancelled),
            Expected(45, 1, "frame_packing_arrangement( )",
                     L(4, "frame_packing_arrangement_id", "0 (v bits)") +
                         L(4, "frame_packing_arrangement_cancel_flag", "1 [True] (1 bit)") +
                         L(4, "frame_packing_arrangement_extension_flag", "1 [True] (1 bit)")));
}

}  // namespace
}  // namespace velarin::test
