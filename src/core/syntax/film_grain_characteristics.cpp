#include "syntax/film_grain_characteristics.h"

#include "syntax/name_table.h"
#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {

constexpr int kIntensityIntervalsBits = 8;
constexpr int kModelValuesBits = 3;
static_assert(kMaxIntensityIntervals == 1u << kIntensityIntervalsBits);
static_assert(kMaxModelValues == 1u << kModelValuesBits);

constexpr TNameRange kFilmGrainModelNames[] = {
    {0, 0, "Frequency filtering"},
    {1, 1, "Auto-regression"},
    {2, 3, "Reserved"},
};

constexpr TNameRange kBlendingModeNames[] = {
    {0, 0, "Additive"},
    {1, 1, "Multiplicative"},
    {2, 3, "Reserved"},
};

void ReadComponentModel(TBitStream4& Reader, uint32_t c, Tfilm_grain_characteristics& R) {
  R.num_intensity_intervals_minus1[c] = Reader.ReadBitsDW(kIntensityIntervalsBits);
  R.num_model_values_minus1[c] = Reader.ReadBitsDW(kModelValuesBits);
  for (uint32_t i = 0; i <= R.num_intensity_intervals_minus1[c]; ++i) {
    R.intensity_interval_lower_bound[c][i] = Reader.Read8BitsDW();
    R.intensity_interval_upper_bound[c][i] = Reader.Read8BitsDW();
    for (uint32_t j = 0; j <= R.num_model_values_minus1[c]; ++j) R.comp_model_value[c][i][j] = Reader.Read_se();
  }
}

void ShowComponentModel(TTreeWriter& K, uint32_t c, const Tfilm_grain_characteristics& R) {
  K.Element(IndexedName("num_intensity_intervals_minus1", c), R.num_intensity_intervals_minus1[c],
            kIntensityIntervalsBits);
  K.Element(IndexedName("num_model_values_minus1", c), R.num_model_values_minus1[c], kModelValuesBits);
  for (uint32_t i = 0; i <= R.num_intensity_intervals_minus1[c]; ++i) {
    const std::string interval = "[" + std::to_string(c) + "][" + std::to_string(i) + "]";
    K.Element("intensity_interval_lower_bound" + interval, R.intensity_interval_lower_bound[c][i], 8);
    K.Element("intensity_interval_upper_bound" + interval, R.intensity_interval_upper_bound[c][i], 8);
    for (uint32_t j = 0; j <= R.num_model_values_minus1[c]; ++j)
      K.Signed(IndexedName("comp_model_value" + interval, j), R.comp_model_value[c][i][j]);
  }
}

}  // namespace

const char* GetFilmGrainModelName(uint32_t model_id) { return LookupName(kFilmGrainModelNames, model_id, " "); }

const char* GetBlendingModeName(uint32_t blending_mode_id) {
  return LookupName(kBlendingModeNames, blending_mode_id, " ");
}

void Parse_film_grain_characteristics(TBitStream4& Reader, Tfilm_grain_characteristics& Record) {
  Record.film_grain_characteristics_cancel_flag = Reader.Read1BitDW();
  if (Record.film_grain_characteristics_cancel_flag) return;
  Record.model_id = Reader.Read2BitsDW();
  Record.separate_colour_description_present_flag = Reader.Read1BitDW();
  if (Record.separate_colour_description_present_flag) {
    Record.film_grain_bit_depth_luma_minus8 = Reader.Read3BitsDW();
    Record.film_grain_bit_depth_chroma_minus8 = Reader.Read3BitsDW();
    Record.film_grain_full_range_flag = Reader.Read1BitDW();
    Record.film_grain_colour_primaries = Reader.Read8BitsDW();
    Record.film_grain_transfer_characteristics = Reader.Read8BitsDW();
    Record.film_grain_matrix_coefficients = Reader.Read8BitsDW();
  }
  Record.blending_mode_id = Reader.Read2BitsDW();
  Record.log2_scale_factor = Reader.Read4BitsDW();
  for (uint32_t& flag : Record.comp_model_present_flag) flag = Reader.Read1BitDW();
  for (uint32_t c = 0; c < kFilmGrainComponents; ++c)
    if (Record.comp_model_present_flag[c]) ReadComponentModel(Reader, c, Record);
  Record.film_grain_characteristics_repetition_period = Reader.Read_ue();
}

void Update_TreeView_film_grain_characteristics(TSyntaxTree& Tree, TNodeId Parent,
                                                const Tfilm_grain_characteristics& Record) {
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  const TNodeId cancel =
      P.Flag("film_grain_characteristics_cancel_flag", Record.film_grain_characteristics_cancel_flag);
  if (Record.film_grain_characteristics_cancel_flag) return;
  TTreeWriter C = P.Under(cancel);
  C.Meaning("model_id", Record.model_id, GetFilmGrainModelName(Record.model_id), 2);
  const TNodeId colour =
      C.Flag("separate_colour_description_present_flag", Record.separate_colour_description_present_flag);
  if (Record.separate_colour_description_present_flag) {
    TTreeWriter D = C.Under(colour);
    D.Element("film_grain_bit_depth_luma_minus8", Record.film_grain_bit_depth_luma_minus8, 3);
    D.Element("film_grain_bit_depth_chroma_minus8", Record.film_grain_bit_depth_chroma_minus8, 3);
    D.Flag("film_grain_full_range_flag", Record.film_grain_full_range_flag);
    D.Element("film_grain_colour_primaries", Record.film_grain_colour_primaries, 8);
    D.Element("film_grain_transfer_characteristics", Record.film_grain_transfer_characteristics, 8);
    D.Element("film_grain_matrix_coefficients", Record.film_grain_matrix_coefficients, 8);
  }
  C.Meaning("blending_mode_id", Record.blending_mode_id, GetBlendingModeName(Record.blending_mode_id), 2);
  C.Element("log2_scale_factor", Record.log2_scale_factor, 4);
  TNodeId component[kFilmGrainComponents];
  for (uint32_t c = 0; c < kFilmGrainComponents; ++c)
    component[c] = C.Flag(IndexedName("comp_model_present_flag", c), Record.comp_model_present_flag[c]);
  for (uint32_t c = 0; c < kFilmGrainComponents; ++c) {
    if (!Record.comp_model_present_flag[c]) continue;
    TTreeWriter K = C.Under(component[c]);
    ShowComponentModel(K, c, Record);
  }
  C.Element("film_grain_characteristics_repetition_period", Record.film_grain_characteristics_repetition_period,
            kVariableBits);
}

}  // namespace velarin
