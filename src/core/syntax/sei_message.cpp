#include "syntax/sei_message.h"

#include <algorithm>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "log.h"
#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"
#include "syntax/sei_payload_type_names.h"

namespace velarin {
namespace {

constexpr uint32_t kExtensionByte = 0xFF;
constexpr uint32_t kScalableNesting = 30;
constexpr uint32_t kMvcScalableNesting = 37;

bool IsNesting(uint32_t payloadType) { return payloadType == kScalableNesting || payloadType == kMvcScalableNesting; }

// payloadType and payloadSize: 255 for every 0xFF byte, then the last byte.
uint32_t ReadHeaderValue(TBitStream4& Reader) {
  uint32_t value = 0;
  while (Reader.DataSizeLeft() > 0 && Reader.NextBitsDW(8) == kExtensionByte) {
    Reader.DumpBits(8);
    value += kExtensionByte;
  }
  return value + Reader.Read8BitsDW();
}

void SkipRestOfUnit(TBitStream4& Reader) {
  if (Reader.RemainBits() > 0) Reader.DumpBits(Reader.RemainBits());
}

// Makes the message's record, zero-filled, and reads it with Read; false when
// the record cannot be made or Read refuses the payload.
template <class T, class ReadFn>
bool Decode(std::unique_ptr<T>& Slot, uint32_t payloadType, ReadFn&& Read) {
  Slot.reset(new (std::nothrow) T{});
  if (!Slot) {
    Log("Error in Parse_sei_message - cannot set memory for " + GetSEIPayloadBareName(payloadType) + ".");
    return false;
  }
  if constexpr (std::is_void_v<decltype(Read(*Slot))>) {
    Read(*Slot);
    return true;
  } else {
    return Read(*Slot);
  }
}

// Answers whether the message stays. Types without a case are skipped whole.
bool ReadPayload(TBitStream4& R, const Tseq_parameter_set_rbsp& SPS, const Tpic_parameter_set_rbsp& PPS,
                 const Tsubset_seq_parameter_set_rbsp* SubsetSPS, const Tnal_unit_header_mvc_extension* MvcHeader,
                 Tsei_message& M) {
  const uint32_t type = M.payloadType;
  switch (type) {
    case 0:
      return Decode(M.buffering_period, type, [&](auto& r) { Parse_buffering_period(R, SPS, r); });
    case 1:
      return Decode(M.pic_timing, type, [&](auto& r) { Parse_pic_timing(R, SPS, r); });
    case 2:
      return Decode(M.pan_scan_rect, type, [&](auto& r) { Parse_pan_scan_rect(R, r); });
    case 5:
      return Decode(M.user_data_unregistered, type, [&](auto& r) { Parse_user_data_unregistered(R, r); });
    case 6:
      return Decode(M.recovery_point, type, [&](auto& r) { Parse_recovery_point(R, r); });
    case 7:
      return Decode(M.dec_ref_pic_marking_repetition, type,
                    [&](auto& r) { Parse_dec_ref_pic_marking_repetition(R, SPS, r); });
    case 9:
      return Decode(M.scene_info, type, [&](auto& r) { Parse_scene_info(R, r); });
    case 10:
      return Decode(M.sub_seq_info, type, [&](auto& r) { Parse_sub_seq_info(R, r); });
    case 11:
      return Decode(M.sub_seq_layer_characteristics, type, [&](auto& r) { Parse_sub_seq_layer_characteristics(R, r); });
    case 12:
      return Decode(M.sub_seq_characteristics, type, [&](auto& r) { Parse_sub_seq_characteristics(R, r); });
    case 13:
      return Decode(M.full_frame_freeze, type, [&](auto& r) { Parse_full_frame_freeze(R, r); });
    case 15:
      return Decode(M.full_frame_snapshot, type, [&](auto& r) { Parse_full_frame_snapshot(R, r); });
    case 16:
      return Decode(M.progressive_refinement_segment_start, type,
                    [&](auto& r) { Parse_progressive_refinement_segment_start(R, r); });
    case 17:
      return Decode(M.progressive_refinement_segment_end, type,
                    [&](auto& r) { Parse_progressive_refinement_segment_end(R, r); });
    case 18:
      return Decode(M.motion_constrained_slice_group_set, type,
                    [&](auto& r) { return Parse_motion_constrained_slice_group_set(R, PPS, r); });
    case 19:
      return Decode(M.film_grain_characteristics, type, [&](auto& r) { Parse_film_grain_characteristics(R, r); });
    case 20:
      return Decode(M.deblocking_filter_display_preference, type,
                    [&](auto& r) { Parse_deblocking_filter_display_preference(R, r); });
    case 21:
      return Decode(M.stereo_video_info, type, [&](auto& r) { Parse_stereo_video_info(R, r); });
    case 22:
      return Decode(M.post_filter_hint, type, [&](auto& r) { Parse_post_filter_hint(R, r); });
    case 24:
      return Decode(M.scalability_info, type, [&](auto& r) { Parse_scalability_info(R, r); });
    case 25:
      return Decode(M.sub_pic_scalable_layer, type, [&](auto& r) { Parse_sub_pic_scalable_layer(R, r); });
    case 26:
      return Decode(M.non_required_layer_rep, type, [&](auto& r) { Parse_non_required_layer_rep(R, r); });
    case 27:
      return Decode(M.priority_layer_info, type, [&](auto& r) { Parse_priority_layer_info(R, r); });
    case 28:
      return Decode(M.layers_not_present, type, [&](auto& r) { Parse_layers_not_present(R, r); });
    case 29:
      return Decode(M.layer_dependency_change, type, [&](auto& r) { Parse_layer_dependency_change(R, r); });
    case 30:
      return Decode(M.scalable_nesting, type, [&](auto& r) { Parse_scalable_nesting(R, r); });
    case 31:
      return Decode(M.base_layer_temporal_hrd, type, [&](auto& r) { Parse_base_layer_temporal_hrd(R, r); });
    case 32:
      return Decode(M.quality_layer_integrity_check, type, [&](auto& r) { Parse_quality_layer_integrity_check(R, r); });
    case 33:
      return Decode(M.redundant_pic_property, type, [&](auto& r) { Parse_redundant_pic_property(R, r); });
    case 34:
      return Decode(M.tl0_dep_rep_index, type, [&](auto& r) { Parse_tl0_dep_rep_index(R, r); });
    case 35:
      return Decode(M.tl_switching_point, type, [&](auto& r) { Parse_tl_switching_point(R, r); });
    case 36:
      return Decode(M.parallel_decoding_info, type,
                    [&](auto& r) { Parse_parallel_decoding_info(R, SubsetSPS, MvcHeader, r); });
    case 37:
      return Decode(M.mvc_scalable_nesting, type, [&](auto& r) { Parse_mvc_scalable_nesting(R, r); });
    case 38:
      return Decode(M.view_scalability_info, type, [&](auto& r) { Parse_view_scalability_info(R, r); });
    case 39:
      return Decode(M.multiview_scene_info, type, [&](auto& r) { Parse_multiview_scene_info(R, r); });
    case 40:
      return Decode(M.multiview_acquisition_info, type, [&](auto& r) { Parse_multiview_acquisition_info(R, r); });
    case 41:
      return Decode(M.non_required_view_component, type, [&](auto& r) { Parse_non_required_view_component(R, r); });
    case 42:
      return Decode(M.view_dependency_change, type, [&](auto& r) { Parse_view_dependency_change(R, SubsetSPS, r); });
    case 43:
      return Decode(M.operation_point_not_present, type, [&](auto& r) { Parse_operation_point_not_present(R, r); });
    case 44:
      return Decode(M.base_view_temporal_hrd, type, [&](auto& r) { Parse_base_view_temporal_hrd(R, r); });
    case 45:
      return Decode(M.frame_packing_arrangement, type, [&](auto& r) { Parse_frame_packing_arrangement(R, r); });
    default:
      return true;
  }
}

// Shows the record with Show; false (and a log line) when a decoded type has none.
template <class T, class ShowFn>
bool Present(const std::unique_ptr<T>& Slot, uint32_t payloadType, ShowFn&& Show) {
  if (!Slot) {
    Log("Error in Update_TreeView_sei_message - " + GetSEIPayloadBareName(payloadType) + " not initialized.");
    return false;
  }
  Show(*Slot);
  return true;
}

bool ShowPayload(TSyntaxTree& T, TNodeId P, const Tseq_parameter_set_rbsp& SPS, const Tpic_parameter_set_rbsp& PPS,
                 const Tsubset_seq_parameter_set_rbsp* SubsetSPS, const Tnal_unit_header_mvc_extension* MvcHeader,
                 const Tsei_message& M) {
  const uint32_t type = M.payloadType;
  switch (type) {
    case 0:
      return Present(M.buffering_period, type, [&](auto& r) { Update_TreeView_buffering_period(T, P, SPS, r); });
    case 1:
      return Present(M.pic_timing, type, [&](auto& r) { Update_TreeView_pic_timing(T, P, SPS, r); });
    case 2:
      return Present(M.pan_scan_rect, type, [&](auto& r) { Update_TreeView_pan_scan_rect(T, P, r); });
    case 5:
      return Present(M.user_data_unregistered, type, [&](auto& r) { Update_TreeView_user_data_unregistered(T, P, r); });
    case 6:
      return Present(M.recovery_point, type, [&](auto& r) { Update_TreeView_recovery_point(T, P, r); });
    case 7:
      return Present(M.dec_ref_pic_marking_repetition, type,
                     [&](auto& r) { Update_TreeView_dec_ref_pic_marking_repetition(T, P, SPS, r); });
    case 9:
      return Present(M.scene_info, type, [&](auto& r) { Update_TreeView_scene_info(T, P, r); });
    case 10:
      return Present(M.sub_seq_info, type, [&](auto& r) { Update_TreeView_sub_seq_info(T, P, r); });
    case 11:
      return Present(M.sub_seq_layer_characteristics, type,
                     [&](auto& r) { Update_TreeView_sub_seq_layer_characteristics(T, P, r); });
    case 12:
      return Present(M.sub_seq_characteristics, type,
                     [&](auto& r) { Update_TreeView_sub_seq_characteristics(T, P, r); });
    case 13:
      return Present(M.full_frame_freeze, type, [&](auto& r) { Update_TreeView_full_frame_freeze(T, P, r); });
    case 15:
      return Present(M.full_frame_snapshot, type, [&](auto& r) { Update_TreeView_full_frame_snapshot(T, P, r); });
    case 16:
      return Present(M.progressive_refinement_segment_start, type,
                     [&](auto& r) { Update_TreeView_progressive_refinement_segment_start(T, P, r); });
    case 17:
      return Present(M.progressive_refinement_segment_end, type,
                     [&](auto& r) { Update_TreeView_progressive_refinement_segment_end(T, P, r); });
    case 18:
      return Present(M.motion_constrained_slice_group_set, type,
                     [&](auto& r) { Update_TreeView_motion_constrained_slice_group_set(T, P, PPS, r); });
    case 19:
      return Present(M.film_grain_characteristics, type,
                     [&](auto& r) { Update_TreeView_film_grain_characteristics(T, P, r); });
    case 20:
      return Present(M.deblocking_filter_display_preference, type,
                     [&](auto& r) { Update_TreeView_deblocking_filter_display_preference(T, P, r); });
    case 21:
      return Present(M.stereo_video_info, type, [&](auto& r) { Update_TreeView_stereo_video_info(T, P, r); });
    case 22:
      return Present(M.post_filter_hint, type, [&](auto& r) { Update_TreeView_post_filter_hint(T, P, r); });
    case 24:
      return Present(M.scalability_info, type, [&](auto& r) { Update_TreeView_scalability_info(T, P, r); });
    case 25:
      return Present(M.sub_pic_scalable_layer, type, [&](auto& r) { Update_TreeView_sub_pic_scalable_layer(T, P, r); });
    case 26:
      return Present(M.non_required_layer_rep, type, [&](auto& r) { Update_TreeView_non_required_layer_rep(T, P, r); });
    case 27:
      return Present(M.priority_layer_info, type, [&](auto& r) { Update_TreeView_priority_layer_info(T, P, r); });
    case 28:
      return Present(M.layers_not_present, type, [&](auto& r) { Update_TreeView_layers_not_present(T, P, r); });
    case 29:
      return Present(M.layer_dependency_change, type,
                     [&](auto& r) { Update_TreeView_layer_dependency_change(T, P, r); });
    case 30:
      return Present(M.scalable_nesting, type, [&](auto& r) { Update_TreeView_scalable_nesting(T, P, r); });
    case 31:
      return Present(M.base_layer_temporal_hrd, type,
                     [&](auto& r) { Update_TreeView_base_layer_temporal_hrd(T, P, r); });
    case 32:
      return Present(M.quality_layer_integrity_check, type,
                     [&](auto& r) { Update_TreeView_quality_layer_integrity_check(T, P, r); });
    case 33:
      return Present(M.redundant_pic_property, type, [&](auto& r) { Update_TreeView_redundant_pic_property(T, P, r); });
    case 34:
      return Present(M.tl0_dep_rep_index, type, [&](auto& r) { Update_TreeView_tl0_dep_rep_index(T, P, r); });
    case 35:
      return Present(M.tl_switching_point, type, [&](auto& r) { Update_TreeView_tl_switching_point(T, P, r); });
    case 36:
      return Present(M.parallel_decoding_info, type,
                     [&](auto& r) { Update_TreeView_parallel_decoding_info(T, P, SubsetSPS, MvcHeader, r); });
    case 37:
      return Present(M.mvc_scalable_nesting, type, [&](auto& r) { Update_TreeView_mvc_scalable_nesting(T, P, r); });
    case 38:
      return Present(M.view_scalability_info, type, [&](auto& r) { Update_TreeView_view_scalability_info(T, P, r); });
    case 39:
      return Present(M.multiview_scene_info, type, [&](auto& r) { Update_TreeView_multiview_scene_info(T, P, r); });
    case 40:
      return Present(M.multiview_acquisition_info, type,
                     [&](auto& r) { Update_TreeView_multiview_acquisition_info(T, P, r); });
    case 41:
      return Present(M.non_required_view_component, type,
                     [&](auto& r) { Update_TreeView_non_required_view_component(T, P, r); });
    case 42:
      return Present(M.view_dependency_change, type,
                     [&](auto& r) { Update_TreeView_view_dependency_change(T, P, SubsetSPS, r); });
    case 43:
      return Present(M.operation_point_not_present, type,
                     [&](auto& r) { Update_TreeView_operation_point_not_present(T, P, r); });
    case 44:
      return Present(M.base_view_temporal_hrd, type, [&](auto& r) { Update_TreeView_base_view_temporal_hrd(T, P, r); });
    case 45:
      return Present(M.frame_packing_arrangement, type,
                     [&](auto& r) { Update_TreeView_frame_packing_arrangement(T, P, r); });
    default:
      return true;
  }
}

}  // namespace

bool Parse_sei_message(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS, const Tpic_parameter_set_rbsp& PPS,
                       uint32_t /*nal_unit_type*/, const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                       const Tnal_unit_header_mvc_extension* MvcHeader, Tsei_message& Message) {
  try {
    Message.payloadType = ReadHeaderValue(Reader);
    Message.payloadSize = ReadHeaderValue(Reader);
    const int64_t bytes_left = std::max<int64_t>(Reader.RemainBits() / 8, 0);
    // An empty payload is legal (filler, reserved types): the message holds
    // no record and the next message follows at once.
    if (Message.payloadSize == 0 && Reader.RemainBits() >= 0) return true;
    if (Message.payloadSize == 0 || bytes_left == 0) {
      SkipRestOfUnit(Reader);
      return false;
    }
    int64_t size = Message.payloadSize;
    if (size > bytes_left) {
      Log("vld: Error in Parse_sei_message - payloadSize larger than the data left");
      size = bytes_left;
    }
    const int32_t payload_bytes = static_cast<int32_t>(size);
    const uint8_t* start = Reader.NextByte();
    std::vector<uint8_t> payload(start, start + payload_bytes);
    payload.resize(payload.size() + kBitStreamGuardBytes, 0);
    TBitStream4 payload_reader;
    payload_reader.SetData(payload.data(), payload_bytes);
    if (!ReadPayload(payload_reader, SPS, PPS, SubsetSPS, MvcHeader, Message)) return false;
    if (IsNesting(Message.payloadType)) {
      // The nested messages follow the header inside this payload; they are
      // read as the next messages of the list.
      const int64_t header = payload_reader.ByteIndex() + (payload_reader.BitsTaken() > 0 ? 1 : 0);
      if (header < size) {
        Message.NestedBytes = static_cast<uint32_t>(size - header);
        Reader.DumpBits(8 * header);
        return true;
      }
    }
    Goto_end_of_sei_message(payload_reader, 0, static_cast<uint32_t>(payload_bytes));
    Reader.DumpBits(8 * size);
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_sei_message call...");
    return false;
  }
}

bool Goto_end_of_sei_message(TBitStream4& Reader, int32_t StartByteIndex, uint32_t PayloadSize) {
  try {
    int64_t end = Reader.ByteIndex();
    if (Reader.BitsTaken() > 0) {
      Reader.DumpBits(8 - Reader.BitsTaken());
      ++end;
    }
    const int64_t consumed = end - StartByteIndex;
    if (consumed > PayloadSize) {
      Log("vld: Goto_end_of_sei_message: parse size is bigger than payloadSize");
      return false;
    }
    if (consumed < PayloadSize) Reader.DumpBits(8 * (PayloadSize - consumed));
    return true;
  } catch (...) {
    Log("vld: Goto_end_of_sei_message: cannot align to end of sei_message");
    return false;
  }
}

bool Update_TreeView_sei_message(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_rbsp& SPS,
                                 const Tpic_parameter_set_rbsp& PPS, uint32_t /*nal_unit_type*/,
                                 const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                                 const Tnal_unit_header_mvc_extension* MvcHeader, const Tsei_message& Message,
                                 TNodeId& PayloadNode) {
  try {
    const TNodeId message = Tree.AddChild(Parent, "sei_message( )");
    TTreeWriter M(Tree, message, kSeiNameWidth);
    M.Element("payloadType", Message.payloadType, kVariableBits);
    M.Element("payloadSize", Message.payloadSize, kVariableBits);
    Tree.Expand(message);
    const TNodeId sei_payload = M.Node("sei_payload( )");
    PayloadNode = Tree.AddChild(sei_payload, GetSEIPayloadTypeName(Message.payloadType));
    Tree.Expand(sei_payload);
    if (Message.payloadSize == 0) return true;
    return ShowPayload(Tree, PayloadNode, SPS, PPS, SubsetSPS, MvcHeader, Message);
  } catch (...) {
    Log("tsv: Error in Update_TreeView_sei_message call...");
    return false;
  }
}

}  // namespace velarin
