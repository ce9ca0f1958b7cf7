#include "document/unit_edit.h"

#include <algorithm>
#include <limits>

#include "bitstream/emulation_prevention.h"
#include "bitstream/rbsp_map.h"

namespace velarin {
namespace {

constexpr uint32_t kSEI = 6;

// Ranges that the meaning of an element allows, narrower than its code's.
struct TValueRange {
  std::string_view Name;
  int64_t Min, Max;
};
constexpr TValueRange kRanges[] = {
    {"level_idc", 0, 255},
    {"aspect_ratio_idc", 0, 255},
    {"video_format", 0, 5},
    {"colour_primaries", 0, 255},
    {"transfer_characteristics", 0, 255},
    {"matrix_coefficients", 0, 255},
    {"chroma_sample_loc_type_top_field", 0, 5},
    {"chroma_sample_loc_type_bottom_field", 0, 5},
    {"num_units_in_tick", 1, 0xFFFFFFFF},
    {"time_scale", 1, 0xFFFFFFFF},
    {"max_bytes_per_pic_denom", 0, 16},
    {"max_bits_per_mb_denom", 0, 16},
    {"log2_max_mv_length_horizontal", 0, 15},
    {"log2_max_mv_length_vertical", 0, 15},
    {"max_num_reorder_frames", 0, 16},
    {"max_dec_frame_buffering", 0, 16},
    {"idr_pic_id", 0, 65535},
    {"pic_init_qp_minus26", -26, 25},
    {"pic_init_qs_minus26", -26, 25},
    {"chroma_qp_index_offset", -12, 12},
    {"second_chroma_qp_index_offset", -12, 12},
    {"slice_qp_delta", -87, 77},
    {"slice_alpha_c0_offset_div2", -6, 6},
    {"slice_beta_offset_div2", -6, 6},
    {"disable_deblocking_filter_idc", 0, 2},
    {"recovery_frame_cnt", 0, 65535},
    {"max_num_ref_frames", 0, 16},
};

// Elements whose value other units' syntax (or this slice's data) follow:
// a change would make those read differently.
constexpr std::string_view kSyntaxSetters[] = {
    "seq_parameter_set_id",
    "pic_parameter_set_id",
    "chroma_format_idc",
    "separate_colour_plane_flag",
    "bit_depth_luma_minus8",
    "bit_depth_chroma_minus8",
    "qpprime_y_zero_transform_bypass_flag",
    "log2_max_frame_num_minus4",
    "pic_order_cnt_type",
    "log2_max_pic_order_cnt_lsb_minus4",
    "delta_pic_order_always_zero_flag",
    "pic_width_in_mbs_minus1",
    "pic_height_in_map_units_minus1",
    "frame_mbs_only_flag",
    "mb_adaptive_frame_field_flag",
    "direct_8x8_inference_flag",
    "profile_idc",
    "entropy_coding_mode_flag",
    "bottom_field_pic_order_in_frame_present_flag",
    "num_slice_groups_minus1",
    "num_ref_idx_l0_default_active_minus1",
    "num_ref_idx_l1_default_active_minus1",
    "weighted_pred_flag",
    "weighted_bipred_idc",
    "deblocking_filter_control_present_flag",
    "constrained_intra_pred_flag",
    "redundant_pic_cnt_present_flag",
    "transform_8x8_mode_flag",
    "slice_group_change_rate_minus1",
    "slice_type",
    "field_pic_flag",
    "bottom_field_flag",
    "num_ref_idx_active_override_flag",
    "num_ref_idx_l0_active_minus1",
    "num_ref_idx_l1_active_minus1",
    "cabac_init_idc",
    "first_mb_in_slice",
    "direct_spatial_mv_pred_flag",
    "nal_unit_type",
    "nal_ref_idc",
    "forbidden_zero_bit",
    "payloadType",
    "payloadSize",
};

std::string_view BaseName(std::string_view Name) { return Name.substr(0, Name.find('[')); }

// The RBSP bits one to a byte: a unit is rewritten once per edit.
using TBits = std::vector<uint8_t>;

void Append(TBits& Bits, const uint8_t* Bytes, size_t Count) {
  for (size_t i = 0; i < Count; ++i)
    for (int b = 7; b >= 0; --b) Bits.push_back((Bytes[i] >> b) & 1);
}

void AppendValue(TBits& Bits, uint64_t Value, int Count) {
  for (int b = Count - 1; b >= 0; --b) Bits.push_back((Value >> b) & 1);
}

TBits Code(const TBitPlace& Place, int64_t Value) {
  TBits bits;
  uint64_t codeNum = 0;
  switch (Place.Code) {
    case TElementCode::Fixed:
      AppendValue(bits, static_cast<uint64_t>(Value), static_cast<int>(Place.Bits));
      return bits;
    case TElementCode::Ue:
      codeNum = static_cast<uint64_t>(Value);
      break;
    case TElementCode::Se:
      codeNum = Value > 0 ? 2 * static_cast<uint64_t>(Value) - 1 : 2 * static_cast<uint64_t>(-Value);
      break;
    default:
      return bits;
  }
  const uint64_t x = codeNum + 1;
  const int length = 63 - __builtin_clzll(x);
  AppendValue(bits, 0, length);
  AppendValue(bits, x, length + 1);
  return bits;
}

std::vector<uint8_t> Pack(const TBits& Bits) {
  std::vector<uint8_t> bytes((Bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < Bits.size(); ++i)
    if (Bits[i]) bytes[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  return bytes;
}

}  // namespace

bool CheckEditValue(std::string_view Name, const TBitPlace& Place, int64_t Value, std::string& Message) {
  const std::string name(Name);
  if (!Place.Known()) {
    Message = name + " has no place in the file: it is a heading or a derived value";
    return false;
  }
  const std::string_view base = BaseName(Name);
  if (std::ranges::find(kSyntaxSetters, base) != std::end(kSyntaxSetters)) {
    Message = name +
              " selects the syntax of what follows it (in this unit or in others): changing it would "
              "change which elements are read";
    return false;
  }
  int64_t low = 0, high = 0;
  switch (Place.Code) {
    case TElementCode::Fixed:
      if (Place.Bits > 32) {
        Message = name + " is " + std::to_string(Place.Bits) + " bits wide; only elements of up to 32 bits are edited";
        return false;
      }
      high = (int64_t{1} << Place.Bits) - 1;
      break;
    case TElementCode::Ue:
      high = std::numeric_limits<uint32_t>::max() - 1;
      break;
    case TElementCode::Se:
      low = -int64_t{std::numeric_limits<int32_t>::max()};
      high = std::numeric_limits<int32_t>::max();
      break;
    default:
      Message = name +
                " is a macroblock element; only the elements of headers, parameter sets and SEI messages "
                "are edited";
      return false;
  }
  for (const TValueRange& range : kRanges) {
    if (range.Name != base) continue;
    low = std::max(low, range.Min);
    high = std::min(high, range.Max);
  }
  if (Value < low || Value > high) {
    Message = name + " = " + std::to_string(Value) + " is out of range: it takes " + std::to_string(low) + ".." +
              std::to_string(high);
    return false;
  }
  return true;
}

TEditOutcome RewriteElement(const std::vector<uint8_t>& Unit, int64_t Offset, const TUnitLayout& Layout,
                            const TBitPlace& Place, int64_t Value) {
  TEditOutcome out;
  size_t header = 0;
  while (header < Unit.size() && Unit[header] == 0) ++header;
  ++header;  // the start code's 01
  if (header >= Unit.size()) {
    out.Message = "the unit has no header byte";
    return out;
  }
  std::vector<uint8_t> rbsp(Unit.size() - header);
  std::vector<int32_t> removed;
  rbsp.resize(static_cast<size_t>(RemoveEmulationPreventionBytes(
      Unit.data() + header, static_cast<int32_t>(Unit.size() - header), rbsp.data(), &removed)));
  const TRbspMap map(Offset + static_cast<int64_t>(header), removed);
  const int64_t first = map.RbspBit(Place.FirstBit);
  const int64_t end = first + Place.Bits;
  const TBits code = Code(Place, Value);
  if (Layout.nal_unit_type == kSEI && static_cast<int64_t>(code.size()) != Place.Bits) {
    out.Message = "the new value's code is " + std::to_string(code.size()) + " bits long, not " +
                  std::to_string(Place.Bits) + ": the SEI message's payloadSize would change";
    return out;
  }
  TBits bits;
  bits.reserve(8 * rbsp.size() + 64);
  Append(bits, rbsp.data(), rbsp.size());
  // What is kept after the element: up to the header's end in a CABAC slice
  // (its data follow on their own bytes), else up to the rbsp_stop_one_bit.
  int64_t keepEnd = 0;
  if (Layout.CabacSlice) {
    keepEnd = Layout.HeaderEndBit;
  } else {
    keepEnd = static_cast<int64_t>(bits.size());
    while (keepEnd > 0 && bits[static_cast<size_t>(keepEnd - 1)] == 0) --keepEnd;
    --keepEnd;  // the stop bit
  }
  if (first < 0 || end > keepEnd) {
    out.Message = "the element does not lie in the unit's syntax before its trailing bits";
    return out;
  }
  TBits edited(bits.begin(), bits.begin() + first);
  edited.insert(edited.end(), code.begin(), code.end());
  edited.insert(edited.end(), bits.begin() + end, bits.begin() + keepEnd);
  if (Layout.CabacSlice) {
    // cabac_alignment_one_bit up to the byte where the unchanged slice data begin.
    while (edited.size() % 8 != 0) edited.push_back(1);
    std::vector<uint8_t> bytes = Pack(edited);
    bytes.insert(bytes.end(), rbsp.begin() + (Layout.HeaderEndBit + 7) / 8, rbsp.end());
    rbsp = std::move(bytes);
  } else {
    edited.push_back(1);  // rbsp_stop_one_bit, then the alignment zeros
    while (edited.size() % 8 != 0) edited.push_back(0);
    rbsp = Pack(edited);
  }
  const std::vector<uint8_t> payload = AddEmulationPreventionBytes(rbsp);
  out.Unit.assign(Unit.begin(), Unit.begin() + static_cast<std::ptrdiff_t>(header));
  out.Unit.insert(out.Unit.end(), payload.begin(), payload.end());
  out.Done = true;
  return out;
}

}  // namespace velarin
