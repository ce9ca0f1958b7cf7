// seq_parameter_set_data( ), shared by the SPS and the subset SPS, with the
// derived picture-size values that later parsers need.
#pragma once

#include <cstdint>

#include "syntax/scaling_list.h"
#include "syntax/vui_parameters.h"

namespace velarin {

// num_ref_frames_in_pic_order_cnt_cycle is 0..255.
constexpr uint32_t kMaxRefFramesInPicOrderCntCycle = 256;
constexpr int kSeqScalingListCount = 12;

struct Tseq_parameter_set_data {
  uint32_t profile_idc;
  uint32_t constraint_set0_flag;
  uint32_t constraint_set1_flag;
  uint32_t constraint_set2_flag;
  uint32_t constraint_set3_flag;
  uint32_t constraint_set4_flag;
  uint32_t constraint_set5_flag;
  uint32_t reserved_zero_2bits;
  uint32_t level_idc;
  uint32_t seq_parameter_set_id;
  uint32_t chroma_format_idc;
  uint32_t separate_colour_plane_flag;
  uint32_t bit_depth_luma_minus8;
  uint32_t bit_depth_chroma_minus8;
  uint32_t qpprime_y_zero_transform_bypass_flag;
  uint32_t seq_scaling_matrix_present_flag;
  uint32_t seq_scaling_list_present_flag[kSeqScalingListCount];
  Tscaling_list scaling_list;
  uint32_t log2_max_frame_num_minus4;
  uint32_t pic_order_cnt_type;
  uint32_t log2_max_pic_order_cnt_lsb_minus4;
  uint32_t delta_pic_order_always_zero_flag;
  int32_t offset_for_non_ref_pic;
  int32_t offset_for_top_to_bottom_field;
  uint32_t num_ref_frames_in_pic_order_cnt_cycle;
  int32_t offset_for_ref_frame[kMaxRefFramesInPicOrderCntCycle];
  uint32_t max_num_ref_frames;
  uint32_t gaps_in_frame_num_value_allowed_flag;
  uint32_t pic_width_in_mbs_minus1;
  uint32_t pic_height_in_map_units_minus1;
  uint32_t frame_mbs_only_flag;
  uint32_t mb_adaptive_frame_field_flag;
  uint32_t direct_8x8_inference_flag;
  uint32_t frame_cropping_flag;
  uint32_t frame_crop_left_offset;
  uint32_t frame_crop_right_offset;
  uint32_t frame_crop_top_offset;
  uint32_t frame_crop_bottom_offset;
  uint32_t vui_parameters_present_flag;
  Tvui_parameters vui_parameters;
  int32_t SubWidthC;
  int32_t SubHeightC;
  int32_t MbWidthC;
  int32_t MbHeightC;
  int32_t PicWidthInMbs;
  int32_t PicWidthInSamplesL;
  int32_t PicWidthInSamplesC;
  int32_t PicHeightInMapUnits;
  int32_t PicSizeInMapUnits;
  uint32_t ChromaArrayType;
};

bool Parse_seq_parameter_set_data(TBitStream4& Reader, Tseq_parameter_set_data& Record);
bool Update_TreeView_seq_parameter_set_data(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_data& Record);

// True when a list count exceeded its array (num_ref_frames_in_pic_order_cnt_cycle
// above 255, or a cut HRD in the VUI): the parse stopped there.
bool IsCut_seq_parameter_set_data(const Tseq_parameter_set_data& Record);

// MaxFrameNum = 2^(log2_max_frame_num_minus4 + 4); a damaged value stops at
// 2^32, beyond every frame_num the slice header can hold.
int64_t MaxFrameNum(const Tseq_parameter_set_data& SPS);

const char* GetProfileName(uint32_t profile_idc);
const char* GetLevelName(uint32_t level_idc, uint32_t constraint_set3_flag);
const char* GetChromaFormatName(uint32_t chroma_format_idc);

}  // namespace velarin
