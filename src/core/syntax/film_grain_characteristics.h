// film_grain_characteristics( ) SEI (payloadType 19): the film grain model per
// colour component.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kFilmGrainComponents = 3;
// num_intensity_intervals_minus1 is 8 bits and num_model_values_minus1 3 bits
// wide, so the stream cannot count past these.
constexpr uint32_t kMaxIntensityIntervals = 256;
constexpr uint32_t kMaxModelValues = 8;

struct Tfilm_grain_characteristics {
  uint32_t film_grain_characteristics_cancel_flag;
  uint32_t model_id;
  uint32_t separate_colour_description_present_flag;
  uint32_t film_grain_bit_depth_luma_minus8;
  uint32_t film_grain_bit_depth_chroma_minus8;
  uint32_t film_grain_full_range_flag;
  uint32_t film_grain_colour_primaries;
  uint32_t film_grain_transfer_characteristics;
  uint32_t film_grain_matrix_coefficients;
  uint32_t blending_mode_id;
  uint32_t log2_scale_factor;
  uint32_t comp_model_present_flag[kFilmGrainComponents];
  uint32_t num_intensity_intervals_minus1[kFilmGrainComponents];
  uint32_t num_model_values_minus1[kFilmGrainComponents];
  uint32_t intensity_interval_lower_bound[kFilmGrainComponents][kMaxIntensityIntervals];
  uint32_t intensity_interval_upper_bound[kFilmGrainComponents][kMaxIntensityIntervals];
  int32_t comp_model_value[kFilmGrainComponents][kMaxIntensityIntervals][kMaxModelValues];
  uint32_t film_grain_characteristics_repetition_period;
};

void Parse_film_grain_characteristics(TBitStream4& Reader, Tfilm_grain_characteristics& Record);
void Update_TreeView_film_grain_characteristics(TSyntaxTree& Tree, TNodeId Parent,
                                                const Tfilm_grain_characteristics& Record);

const char* GetFilmGrainModelName(uint32_t model_id);
const char* GetBlendingModeName(uint32_t blending_mode_id);

}  // namespace velarin
