// vui_parameters( ) inside seq_parameter_set_data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "syntax/hrd_parameters.h"

namespace velarin {

struct Tvui_parameters {
  uint32_t aspect_ratio_info_present_flag;
  uint32_t aspect_ratio_idc;
  uint32_t sar_width;
  uint32_t sar_height;
  uint32_t overscan_info_present_flag;
  uint32_t overscan_appropriate_flag;
  uint32_t video_signal_type_present_flag;
  uint32_t video_format;
  uint32_t video_full_range_flag;
  uint32_t colour_description_present_flag;
  uint32_t colour_primaries;
  uint32_t transfer_characteristics;
  uint32_t matrix_coefficients;
  uint32_t chroma_loc_info_present_flag;
  uint32_t chroma_sample_loc_type_top_field;
  uint32_t chroma_sample_loc_type_bottom_field;
  uint32_t timing_info_present_flag;
  uint32_t num_units_in_tick;
  uint32_t time_scale;
  uint32_t fixed_frame_rate_flag;
  uint32_t nal_hrd_parameters_present_flag;
  Thrd_parameters hrd_parameters_nal;
  uint32_t vcl_hrd_parameters_present_flag;
  Thrd_parameters hrd_parameters_vcl;
  uint32_t low_delay_hrd_flag;
  uint32_t pic_struct_present_flag;
  uint32_t bitstream_restriction_flag;
  uint32_t motion_vectors_over_pic_boundaries_flag;
  uint32_t max_bytes_per_pic_denom;
  uint32_t max_bits_per_mb_denom;
  uint32_t log2_max_mv_length_horizontal;
  uint32_t log2_max_mv_length_vertical;
  uint32_t max_num_reorder_frames;
  uint32_t max_dec_frame_buffering;
};

bool Parse_vui_parameters(TBitStream4& Reader, Tvui_parameters& Record);
bool Update_TreeView_vui_parameters(TSyntaxTree& Tree, TNodeId Parent, uint32_t frame_mbs_only_flag,
                                    const Tvui_parameters& Record);

// True when one of the HRDs was cut (see IsCut_hrd_parameters): the parse
// stopped there and the rest of the VUI was not read.
bool IsCut_vui_parameters(const Tvui_parameters& Record);

// The time_scale meaning: "variable fps" without a fixed frame rate, else
// time_scale / (2 * num_units_in_tick) as "25 fps" or "29.970 fps" ('.' as the
// decimal separator). No text when the divisor is 0.
std::optional<std::string> FrameRateText(uint32_t num_units_in_tick, uint32_t time_scale,
                                         uint32_t fixed_frame_rate_flag);

const char* GetAspectRatioName(uint32_t aspect_ratio_idc);
const char* GetVideoFormatName(uint32_t video_format);
const char* GetColourPrimariesName(uint32_t colour_primaries);
const char* GetTransferCharacteristicsName(uint32_t transfer_characteristics);
const char* GetMatrixCoefficientsName(uint32_t matrix_coefficients);

}  // namespace velarin
