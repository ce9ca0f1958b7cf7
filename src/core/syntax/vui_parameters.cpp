#include "syntax/vui_parameters.h"

#include <cmath>
#include <cstdio>

#include "log.h"
#include "syntax/name_table.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {
constexpr int kVuiWidth = 48;

constexpr TNameRange kAspectRatioNames[] = {
    {0, 0, "Unspecified"},
    {1, 1, "1:1"},
    {2, 2, "12:11"},
    {3, 3, "10:11"},
    {4, 4, "16:11"},
    {5, 5, "40:33"},
    {6, 6, "24:11"},
    {7, 7, "20:11"},
    {8, 8, "32:11"},
    {9, 9, "80:33"},
    {10, 10, "18:11"},
    {11, 11, "15:11"},
    {12, 12, "64:33"},
    {13, 13, "160:99"},
    {14, 14, "4:3"},
    {15, 15, "3:2"},
    {16, 16, "2:1"},
    {17, 254, "Reserved"},
    {255, 255, "Extended_SAR"},
};

constexpr TNameRange kVideoFormatNames[] = {
    {0, 0, "Component"}, {1, 1, "PAL"},         {2, 2, "NTSC"},     {3, 3, "SECAM"},
    {4, 4, "MAC"},       {5, 5, "Unspecified"}, {6, 7, "Reserved"},
};

constexpr TNameRange kColourPrimariesNames[] = {
    {0, 0, "Reserved"},         {1, 1, "ITU-R BT.709-5"},     {2, 2, "Unspecified"}, {3, 3, "Reserved"},
    {4, 4, "ITU-R BT.470-6 M"}, {5, 5, "ITU-R BT.470-6 B,G"}, {6, 6, "SMPTE 170M"},  {7, 7, "SMPTE 240M"},
    {8, 8, "Generic film"},     {9, 255, "Reserved"},
};

constexpr TNameRange kTransferCharacteristicsNames[] = {
    {0, 0, "Reserved"},
    {1, 1, "ITU-R BT.709-5"},
    {2, 2, "Unspecified"},
    {3, 3, "Reserved"},
    {4, 4, "ITU-R BT.470-6 M"},
    {5, 5, "ITU-R BT.470-6 B,G"},
    {6, 6, "SMPTE 170M"},
    {7, 7, "SMPTE 240M"},
    {8, 8, "Linear"},
    {9, 9, "Logarithmic (100:1)"},
    {10, 10, "Logarithmic (316,22777:1)"},
    {11, 11, "IEC 61966-2-4"},
    {12, 12, "ITU-R BT.1361"},
    {13, 255, "Reserved"},
};

constexpr TNameRange kMatrixCoefficientsNames[] = {
    {0, 0, "GBR"},
    {1, 1, "ITU-R BT.709-5 + SMPTE RP177"},
    {2, 2, "Unspecified"},
    {3, 3, "Reserved"},
    {4, 4, "USFCCT 47 CFR 73.682"},
    {5, 5, "ITU-R BT.470-6 B,G"},
    {6, 6, "SMPTE 170M"},
    {7, 7, "SMPTE 240M"},
    {8, 8, "YCgCo"},
    {9, 255, "Reserved"},
};
}  // namespace

const char* GetAspectRatioName(uint32_t aspect_ratio_idc) {
  return LookupName(kAspectRatioNames, aspect_ratio_idc, "Undefined");
}
const char* GetVideoFormatName(uint32_t video_format) {
  return LookupName(kVideoFormatNames, video_format, "Undefined");
}
const char* GetColourPrimariesName(uint32_t colour_primaries) {
  return LookupName(kColourPrimariesNames, colour_primaries, "Undefined");
}
const char* GetTransferCharacteristicsName(uint32_t transfer_characteristics) {
  return LookupName(kTransferCharacteristicsNames, transfer_characteristics, "Undefined");
}
const char* GetMatrixCoefficientsName(uint32_t matrix_coefficients) {
  return LookupName(kMatrixCoefficientsNames, matrix_coefficients, "Undefined");
}

std::optional<std::string> FrameRateText(uint32_t num_units_in_tick, uint32_t time_scale,
                                         uint32_t fixed_frame_rate_flag) {
  if (fixed_frame_rate_flag == 0) return "variable fps";
  // Two ticks make a frame; the product wraps at 32 bits like the field itself.
  const uint32_t ticks = 2u * num_units_in_tick;
  if (ticks == 0) return std::nullopt;
  const double fps = static_cast<double>(time_scale) / static_cast<double>(ticks);
  const bool whole = std::trunc((fps - std::trunc(fps)) * 1000.0) == 0.0;
  char text[64];
  std::snprintf(text, sizeof text, whole ? "%.0f fps" : "%.3f fps", fps);
  return std::string(text);
}

bool IsCut_vui_parameters(const Tvui_parameters& Record) {
  return (Record.nal_hrd_parameters_present_flag != 0 && IsCut_hrd_parameters(Record.hrd_parameters_nal)) ||
         (Record.vcl_hrd_parameters_present_flag != 0 && IsCut_hrd_parameters(Record.hrd_parameters_vcl));
}

bool Parse_vui_parameters(TBitStream4& Reader, Tvui_parameters& Record) {
  try {
    Record = {};
    Record.aspect_ratio_info_present_flag = Reader.Read1BitDW();
    if (Record.aspect_ratio_info_present_flag) {
      Record.aspect_ratio_idc = Reader.Read8BitsDW();
      if (Record.aspect_ratio_idc == 255) {
        Record.sar_width = Reader.Read16BitsDW();
        Record.sar_height = Reader.Read16BitsDW();
      }
    }
    Record.overscan_info_present_flag = Reader.Read1BitDW();
    if (Record.overscan_info_present_flag) Record.overscan_appropriate_flag = Reader.Read1BitDW();
    Record.video_signal_type_present_flag = Reader.Read1BitDW();
    if (Record.video_signal_type_present_flag) {
      Record.video_format = Reader.Read3BitsDW();
      Record.video_full_range_flag = Reader.Read1BitDW();
      Record.colour_description_present_flag = Reader.Read1BitDW();
      if (Record.colour_description_present_flag) {
        Record.colour_primaries = Reader.Read8BitsDW();
        Record.transfer_characteristics = Reader.Read8BitsDW();
        Record.matrix_coefficients = Reader.Read8BitsDW();
      }
    }
    Record.chroma_loc_info_present_flag = Reader.Read1BitDW();
    if (Record.chroma_loc_info_present_flag) {
      Record.chroma_sample_loc_type_top_field = Reader.Read_ue();
      Record.chroma_sample_loc_type_bottom_field = Reader.Read_ue();
    }
    Record.timing_info_present_flag = Reader.Read1BitDW();
    if (Record.timing_info_present_flag) {
      Record.num_units_in_tick = Reader.Read32BitsDW();
      Record.time_scale = Reader.Read32BitsDW();
      Record.fixed_frame_rate_flag = Reader.Read1BitDW();
    }
    // A cut HRD leaves the reader inside it: nothing after it can be read.
    Record.nal_hrd_parameters_present_flag = Reader.Read1BitDW();
    if (Record.nal_hrd_parameters_present_flag && !Parse_hrd_parameters(Reader, Record.hrd_parameters_nal))
      return false;
    Record.vcl_hrd_parameters_present_flag = Reader.Read1BitDW();
    if (Record.vcl_hrd_parameters_present_flag && !Parse_hrd_parameters(Reader, Record.hrd_parameters_vcl))
      return false;
    if (Record.nal_hrd_parameters_present_flag || Record.vcl_hrd_parameters_present_flag)
      Record.low_delay_hrd_flag = Reader.Read1BitDW();
    Record.pic_struct_present_flag = Reader.Read1BitDW();
    Record.bitstream_restriction_flag = Reader.Read1BitDW();
    if (Record.bitstream_restriction_flag) {
      Record.motion_vectors_over_pic_boundaries_flag = Reader.Read1BitDW();
      Record.max_bytes_per_pic_denom = Reader.Read_ue();
      Record.max_bits_per_mb_denom = Reader.Read_ue();
      Record.log2_max_mv_length_horizontal = Reader.Read_ue();
      Record.log2_max_mv_length_vertical = Reader.Read_ue();
      Record.max_num_reorder_frames = Reader.Read_ue();
      Record.max_dec_frame_buffering = Reader.Read_ue();
    }
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_vui_parameters call...");
    return false;
  }
}

bool Update_TreeView_vui_parameters(TSyntaxTree& Tree, TNodeId Parent, uint32_t /*frame_mbs_only_flag*/,
                                    const Tvui_parameters& Record) {
  try {
    TTreeWriter vui(Tree, Tree.AddChild(Parent, "vui_parameters ( )"), kVuiWidth);

    TTreeWriter aspect = vui.Under(vui.Flag("aspect_ratio_info_present_flag", Record.aspect_ratio_info_present_flag));
    if (Record.aspect_ratio_info_present_flag) {
      aspect.Meaning("aspect_ratio_idc", Record.aspect_ratio_idc, GetAspectRatioName(Record.aspect_ratio_idc), 8);
      if (Record.aspect_ratio_idc == 255) {
        aspect.Element("sar_width", Record.sar_width, 16);
        aspect.Element("sar_height", Record.sar_height, 16);
      }
    }

    TTreeWriter overscan = vui.Under(vui.Flag("overscan_info_present_flag", Record.overscan_info_present_flag));
    if (Record.overscan_info_present_flag) overscan.Flag("overscan_appropriate_flag", Record.overscan_appropriate_flag);

    TTreeWriter signal = vui.Under(vui.Flag("video_signal_type_present_flag", Record.video_signal_type_present_flag));
    if (Record.video_signal_type_present_flag) {
      signal.Meaning("video_format", Record.video_format, GetVideoFormatName(Record.video_format), 3);
      signal.Flag("video_full_range_flag", Record.video_full_range_flag);
      TTreeWriter colour =
          signal.Under(signal.Flag("colour_description_present_flag", Record.colour_description_present_flag));
      if (Record.colour_description_present_flag) {
        colour.Meaning("colour_primaries", Record.colour_primaries, GetColourPrimariesName(Record.colour_primaries), 8);
        colour.Meaning("transfer_characteristics", Record.transfer_characteristics,
                       GetTransferCharacteristicsName(Record.transfer_characteristics), 8);
        colour.Meaning("matrix_coefficients", Record.matrix_coefficients,
                       GetMatrixCoefficientsName(Record.matrix_coefficients), 8);
      }
    }

    TTreeWriter chroma = vui.Under(vui.Flag("chroma_loc_info_present_flag", Record.chroma_loc_info_present_flag));
    if (Record.chroma_loc_info_present_flag) {
      chroma.Element("chroma_sample_loc_type_top_field", Record.chroma_sample_loc_type_top_field, kVariableBits);
      chroma.Element("chroma_sample_loc_type_bottom_field", Record.chroma_sample_loc_type_bottom_field, kVariableBits);
    }

    TTreeWriter timing = vui.Under(vui.Flag("timing_info_present_flag", Record.timing_info_present_flag));
    if (Record.timing_info_present_flag) {
      timing.Element("num_units_in_tick", Record.num_units_in_tick, 32);
      const auto rate = FrameRateText(Record.num_units_in_tick, Record.time_scale, Record.fixed_frame_rate_flag);
      if (!rate) {
        Log("tsv: Error in Update_TreeView_vui_parameters call...");
        return false;
      }
      timing.Meaning("time_scale", Record.time_scale, *rate, 32);
      timing.Flag("fixed_frame_rate_flag", Record.fixed_frame_rate_flag);
    }

    // The parse stopped inside a cut HRD, so nothing after it is shown.
    vui.Flag("nal_hrd_parameters_present_flag", Record.nal_hrd_parameters_present_flag);
    if (Record.nal_hrd_parameters_present_flag) {
      Update_TreeView_hrd_parameters(Tree, vui.Parent(), Record.hrd_parameters_nal);
      if (IsCut_hrd_parameters(Record.hrd_parameters_nal)) return true;
    }
    vui.Flag("vcl_hrd_parameters_present_flag", Record.vcl_hrd_parameters_present_flag);
    if (Record.vcl_hrd_parameters_present_flag) {
      Update_TreeView_hrd_parameters(Tree, vui.Parent(), Record.hrd_parameters_vcl);
      if (IsCut_hrd_parameters(Record.hrd_parameters_vcl)) return true;
    }
    if (Record.nal_hrd_parameters_present_flag || Record.vcl_hrd_parameters_present_flag)
      vui.Flag("low_delay_hrd_flag", Record.low_delay_hrd_flag);
    vui.Flag("pic_struct_present_flag", Record.pic_struct_present_flag);

    TTreeWriter restriction = vui.Under(vui.Flag("bitstream_restriction_flag", Record.bitstream_restriction_flag));
    if (Record.bitstream_restriction_flag) {
      restriction.Flag("motion_vectors_over_pic_boundaries_flag", Record.motion_vectors_over_pic_boundaries_flag);
      restriction.Element("max_bytes_per_pic_denom", Record.max_bytes_per_pic_denom, kVariableBits);
      restriction.Element("max_bits_per_mb_denom", Record.max_bits_per_mb_denom, kVariableBits);
      restriction.Element("log2_max_mv_length_horizontal", Record.log2_max_mv_length_horizontal, kVariableBits);
      restriction.Element("log2_max_mv_length_vertical", Record.log2_max_mv_length_vertical, kVariableBits);
      restriction.Element("max_num_reorder_frames", Record.max_num_reorder_frames, kVariableBits);
      restriction.Element("max_dec_frame_buffering", Record.max_dec_frame_buffering, kVariableBits);
    }
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_vui_parameters call...");
    return false;
  }
}

}  // namespace velarin
