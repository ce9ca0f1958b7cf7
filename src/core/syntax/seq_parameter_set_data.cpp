#include "syntax/seq_parameter_set_data.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>

#include "log.h"
#include "syntax/name_table.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {
constexpr int kSpsWidth = 48;

constexpr TNameRange kProfileNames[] = {
    {44, 44, "CAVLC 4:4:4 Intra profile"},
    {66, 66, "Baseline profile"},
    {77, 77, "Main profile"},
    {88, 88, "Extended profile"},
    {100, 100, "High profile"},
    {110, 110, "High 10 profile"},
    {122, 122, "High 4:2:2 profile"},
    {144, 144, "High 4:4:4 profile"},
    {244, 244, "High 4:4:4 Predictive profile"},
};

// level_idc 11 is "Level 1.b" instead when constraint_set3_flag is set.
constexpr TNameRange kLevelNames[] = {
    {10, 10, "Level 1.0"}, {11, 11, "Level 1.1"}, {12, 12, "Level 1.2"}, {13, 13, "Level 1.3"},
    {20, 20, "Level 2.0"}, {21, 21, "Level 2.1"}, {22, 22, "Level 2.2"}, {30, 30, "Level 3.0"},
    {31, 31, "Level 3.1"}, {32, 32, "Level 3.2"}, {40, 40, "Level 4.0"}, {41, 41, "Level 4.1"},
    {42, 42, "Level 4.2"}, {50, 50, "Level 5.0"}, {51, 51, "Level 5.1"}, {52, 52, "Level 5.2"},
};

constexpr TNameRange kChromaFormatNames[] = {
    {0, 0, "Monochrome"},
    {1, 1, "4:2:0"},
    {2, 2, "4:2:2"},
    {3, 3, "4:4:4"},
};

// Profiles whose SPS carries chroma_format_idc, bit depths and the scaling matrix.
constexpr uint32_t kChromaFormatProfiles[] = {44, 83, 86, 100, 110, 118, 122, 128, 244};

constexpr uint32_t kSvcProfile = 83;

bool CarriesChromaFormat(uint32_t profile_idc) {
  return std::ranges::find(kChromaFormatProfiles, profile_idc) != std::end(kChromaFormatProfiles);
}

int SeqScalingListCount(uint32_t chroma_format_idc) { return chroma_format_idc == 3 ? 12 : 8; }

// The picture may be 2^32 macroblocks wide: the pixel counts need 64 bits.
std::string Pixels(uint64_t count) { return std::to_string(count) + " pixels"; }

// Products of two values below 2^32 + 1 fit in 64 bits.
int32_t Saturated(uint64_t value) {
  return static_cast<int32_t>(std::min<uint64_t>(value, std::numeric_limits<int32_t>::max()));
}

void Derive(Tseq_parameter_set_data& Record) {
  struct TSubsampling {
    int32_t Width, Height;
  };
  static constexpr TSubsampling kSubsampling[] = {{0, 0}, {2, 2}, {2, 1}, {1, 1}};
  if (Record.chroma_format_idc < 4) {
    Record.SubWidthC = kSubsampling[Record.chroma_format_idc].Width;
    Record.SubHeightC = kSubsampling[Record.chroma_format_idc].Height;
  } else {
    Log("vld: Error in Parse_seq_parameter_set_data - seq_parameter_set_rbsp.chroma_format_idc out of range.");
  }
  Record.MbWidthC = Record.SubWidthC != 0 ? 16 / Record.SubWidthC : 0;
  Record.MbHeightC = Record.SubHeightC != 0 ? 16 / Record.SubHeightC : 0;
  // The derived fields are signed 32-bit; a hostile size saturates instead of
  // wrapping, so later parsers never see a negative or zero picture size.
  const uint64_t width_in_mbs = uint64_t{Record.pic_width_in_mbs_minus1} + 1;
  const uint64_t height_in_map_units = uint64_t{Record.pic_height_in_map_units_minus1} + 1;
  Record.PicWidthInMbs = Saturated(width_in_mbs);
  Record.PicWidthInSamplesL = Saturated(width_in_mbs * 16);
  Record.PicWidthInSamplesC = Saturated(width_in_mbs * static_cast<uint64_t>(Record.MbWidthC));
  Record.PicHeightInMapUnits = Saturated(height_in_map_units);
  Record.PicSizeInMapUnits = Saturated(width_in_mbs * height_in_map_units);
  Record.ChromaArrayType = Record.separate_colour_plane_flag ? 0 : Record.chroma_format_idc;
}

// The elements in tree order. A list cut by the parse ends with "..." and
// nothing after it, because nothing after it was read.
bool AddElements(TTreeWriter sps, const Tseq_parameter_set_data& Record) {
  sps.Meaning("profile_idc", Record.profile_idc, GetProfileName(Record.profile_idc), 8);
  sps.Flag("constraint_set0_flag", Record.constraint_set0_flag);
  sps.Flag("constraint_set1_flag", Record.constraint_set1_flag);
  sps.Flag("constraint_set2_flag", Record.constraint_set2_flag);
  sps.Flag("constraint_set3_flag", Record.constraint_set3_flag);
  sps.Flag("constraint_set4_flag", Record.constraint_set4_flag);
  sps.Flag("constraint_set5_flag", Record.constraint_set5_flag);
  sps.Element("reserved_zero_2bits", Record.reserved_zero_2bits, 2);
  sps.Meaning("level_idc", Record.level_idc, GetLevelName(Record.level_idc, Record.constraint_set3_flag), 8);
  sps.Element("seq_parameter_set_id", Record.seq_parameter_set_id, kVariableBits);
  if (CarriesChromaFormat(Record.profile_idc)) {
    sps.Meaning("chroma_format_idc", Record.chroma_format_idc, GetChromaFormatName(Record.chroma_format_idc),
                kVariableBits);
    if (Record.chroma_format_idc == 3) sps.Flag("separate_colour_plane_flag", Record.separate_colour_plane_flag);
    sps.Element("bit_depth_luma_minus8", Record.bit_depth_luma_minus8, kVariableBits);
    sps.Element("bit_depth_chroma_minus8", Record.bit_depth_chroma_minus8, kVariableBits);
    sps.Flag("qpprime_y_zero_transform_bypass_flag", Record.qpprime_y_zero_transform_bypass_flag);
    sps.Flag("seq_scaling_matrix_present_flag", Record.seq_scaling_matrix_present_flag);
    if (Record.seq_scaling_matrix_present_flag) {
      for (int i = 0; i < SeqScalingListCount(Record.chroma_format_idc); ++i) {
        const std::string name =
            "seq_scaling_list_present_flag[" + std::to_string(i) + ":" + GetScalingListName(i) + "]";
        const TNodeId flag = sps.Flag(name, Record.seq_scaling_list_present_flag[i]);
        if (Record.seq_scaling_list_present_flag[i])
          Update_TreeView_scaling_list(sps.Tree(), flag, i < 6 ? 16 : 64, Record.scaling_list);
      }
    }
  }
  if (Record.profile_idc == kSvcProfile) sps.Node("seq_parameter_set_svc_extension( )");
  sps.Element("log2_max_frame_num_minus4", Record.log2_max_frame_num_minus4, kVariableBits);
  sps.Element("pic_order_cnt_type", Record.pic_order_cnt_type, kVariableBits);
  if (Record.pic_order_cnt_type == 0) {
    sps.Element("log2_max_pic_order_cnt_lsb_minus4", Record.log2_max_pic_order_cnt_lsb_minus4, kVariableBits);
  } else if (Record.pic_order_cnt_type == 1) {
    sps.Flag("delta_pic_order_always_zero_flag", Record.delta_pic_order_always_zero_flag);
    sps.Signed("offset_for_non_ref_pic", Record.offset_for_non_ref_pic);
    sps.Signed("offset_for_top_to_bottom_field", Record.offset_for_top_to_bottom_field);
    sps.Element("num_ref_frames_in_pic_order_cnt_cycle", Record.num_ref_frames_in_pic_order_cnt_cycle, kVariableBits);
    if (Record.num_ref_frames_in_pic_order_cnt_cycle >= kMaxRefFramesInPicOrderCntCycle) {
      sps.Node("...");
      return true;
    }
    for (uint32_t i = 0; i < Record.num_ref_frames_in_pic_order_cnt_cycle; ++i)
      sps.Signed(IndexedName("offset_for_ref_frame", i), Record.offset_for_ref_frame[i]);
  }
  sps.Element("max_num_ref_frames", Record.max_num_ref_frames, kVariableBits);
  sps.Flag("gaps_in_frame_num_value_allowed_flag", Record.gaps_in_frame_num_value_allowed_flag);
  sps.Meaning("pic_width_in_mbs_minus1", Record.pic_width_in_mbs_minus1,
              Pixels((uint64_t{Record.pic_width_in_mbs_minus1} + 1) * 16), kVariableBits);
  sps.Meaning("pic_height_in_map_units_minus1", Record.pic_height_in_map_units_minus1,
              Pixels((2 - uint64_t{Record.frame_mbs_only_flag != 0}) *
                     (uint64_t{Record.pic_height_in_map_units_minus1} + 1) * 16),
              kVariableBits);
  sps.Flag("frame_mbs_only_flag", Record.frame_mbs_only_flag);
  if (!Record.frame_mbs_only_flag) sps.Flag("mb_adaptive_frame_field_flag", Record.mb_adaptive_frame_field_flag);
  sps.Flag("direct_8x8_inference_flag", Record.direct_8x8_inference_flag);
  sps.Flag("frame_cropping_flag", Record.frame_cropping_flag);
  if (Record.frame_cropping_flag) {
    sps.Element("frame_crop_left_offset", Record.frame_crop_left_offset, kVariableBits);
    sps.Element("frame_crop_right_offset", Record.frame_crop_right_offset, kVariableBits);
    sps.Element("frame_crop_top_offset", Record.frame_crop_top_offset, kVariableBits);
    sps.Element("frame_crop_bottom_offset", Record.frame_crop_bottom_offset, kVariableBits);
  }
  sps.Flag("vui_parameters_present_flag", Record.vui_parameters_present_flag);
  if (Record.vui_parameters_present_flag)
    return Update_TreeView_vui_parameters(sps.Tree(), sps.Parent(), Record.frame_mbs_only_flag, Record.vui_parameters);
  return true;
}
}  // namespace

int64_t MaxFrameNum(const Tseq_parameter_set_data& SPS) {
  return int64_t{1} << std::min<uint32_t>(SPS.log2_max_frame_num_minus4 + 4, 32);
}

const char* GetProfileName(uint32_t profile_idc) { return LookupName(kProfileNames, profile_idc, "Reserved"); }

const char* GetLevelName(uint32_t level_idc, uint32_t constraint_set3_flag) {
  if (level_idc == 11 && constraint_set3_flag != 0) return "Level 1.b";
  return LookupName(kLevelNames, level_idc, "Undefined");
}

const char* GetChromaFormatName(uint32_t chroma_format_idc) {
  return LookupName(kChromaFormatNames, chroma_format_idc, "Undefined");
}

bool IsCut_seq_parameter_set_data(const Tseq_parameter_set_data& Record) {
  return (Record.pic_order_cnt_type == 1 &&
          Record.num_ref_frames_in_pic_order_cnt_cycle >= kMaxRefFramesInPicOrderCntCycle) ||
         (Record.vui_parameters_present_flag != 0 && IsCut_vui_parameters(Record.vui_parameters));
}

bool Parse_seq_parameter_set_data(TBitStream4& Reader, Tseq_parameter_set_data& Record) {
  try {
    Record = {};
    Record.profile_idc = Reader.Read8BitsDW();
    Record.constraint_set0_flag = Reader.Read1BitDW();
    Record.constraint_set1_flag = Reader.Read1BitDW();
    Record.constraint_set2_flag = Reader.Read1BitDW();
    Record.constraint_set3_flag = Reader.Read1BitDW();
    Record.constraint_set4_flag = Reader.Read1BitDW();
    Record.constraint_set5_flag = Reader.Read1BitDW();
    Record.reserved_zero_2bits = Reader.Read2BitsDW();
    Record.level_idc = Reader.Read8BitsDW();
    Record.seq_parameter_set_id = Reader.Read_ue();
    Record.chroma_format_idc = 1;
    if (CarriesChromaFormat(Record.profile_idc)) {
      Record.chroma_format_idc = Reader.Read_ue();
      if (Record.chroma_format_idc == 3) Record.separate_colour_plane_flag = Reader.Read1BitDW();
      Record.bit_depth_luma_minus8 = Reader.Read_ue();
      Record.bit_depth_chroma_minus8 = Reader.Read_ue();
      Record.qpprime_y_zero_transform_bypass_flag = Reader.Read1BitDW();
      Record.seq_scaling_matrix_present_flag = Reader.Read1BitDW();
      if (Record.seq_scaling_matrix_present_flag) {
        for (int i = 0; i < SeqScalingListCount(Record.chroma_format_idc); ++i) {
          Record.seq_scaling_list_present_flag[i] = Reader.Read1BitDW();
          if (Record.seq_scaling_list_present_flag[i]) Parse_scaling_list(Reader, i < 6 ? 16 : 64, Record.scaling_list);
        }
      }
    }
    Record.log2_max_frame_num_minus4 = Reader.Read_ue();
    Record.pic_order_cnt_type = Reader.Read_ue();
    if (Record.pic_order_cnt_type == 0) {
      Record.log2_max_pic_order_cnt_lsb_minus4 = Reader.Read_ue();
    } else if (Record.pic_order_cnt_type == 1) {
      Record.delta_pic_order_always_zero_flag = Reader.Read1BitDW();
      Record.offset_for_non_ref_pic = Reader.Read_se();
      Record.offset_for_top_to_bottom_field = Reader.Read_se();
      Record.num_ref_frames_in_pic_order_cnt_cycle = Reader.Read_ue();
      if (Record.num_ref_frames_in_pic_order_cnt_cycle >= kMaxRefFramesInPicOrderCntCycle) {
        Log("tsv: Error in Parse_seq_parameter_set_data - num_ref_frames_in_pic_order_cnt_cycle out of range.");
        return false;
      }
      for (uint32_t i = 0; i < Record.num_ref_frames_in_pic_order_cnt_cycle; ++i)
        Record.offset_for_ref_frame[i] = Reader.Read_se();
    }
    Record.max_num_ref_frames = Reader.Read_ue();
    Record.gaps_in_frame_num_value_allowed_flag = Reader.Read1BitDW();
    Record.pic_width_in_mbs_minus1 = Reader.Read_ue();
    Record.pic_height_in_map_units_minus1 = Reader.Read_ue();
    Record.frame_mbs_only_flag = Reader.Read1BitDW();
    if (!Record.frame_mbs_only_flag) Record.mb_adaptive_frame_field_flag = Reader.Read1BitDW();
    Record.direct_8x8_inference_flag = Reader.Read1BitDW();
    Record.frame_cropping_flag = Reader.Read1BitDW();
    if (Record.frame_cropping_flag) {
      Record.frame_crop_left_offset = Reader.Read_ue();
      Record.frame_crop_right_offset = Reader.Read_ue();
      Record.frame_crop_top_offset = Reader.Read_ue();
      Record.frame_crop_bottom_offset = Reader.Read_ue();
    }
    Record.vui_parameters_present_flag = Reader.Read1BitDW();
    bool vui_read = true;
    if (Record.vui_parameters_present_flag) vui_read = Parse_vui_parameters(Reader, Record.vui_parameters);
    // The picture size is known even when the VUI was cut.
    Derive(Record);
    return vui_read;
  } catch (...) {
    Log("tsv: Error in Parse_seq_parameter_set_rbsp call...");
    return false;
  }
}

bool Update_TreeView_seq_parameter_set_data(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_data& Record) {
  try {
    const TNodeId node = Tree.AddChild(Parent, "seq_parameter_set_data( )");
    const bool shown = AddElements(TTreeWriter(Tree, node, kSpsWidth), Record);
    Tree.Expand(node);
    return shown;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_seq_parameter_set_rbsp call...");
    return false;
  }
}

}  // namespace velarin
