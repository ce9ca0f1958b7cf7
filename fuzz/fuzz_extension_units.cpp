// Fuzz target for the SVC and MVC units: prefix NAL units (14), subset SPS
// (15), coded slice extensions (20) and the SEI payloads 24 to 44. The first
// byte picks the unit; a subset SPS parsed from the input's first part (into
// one reused record, as the window keeps it) governs the rest.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bitstream/bit_stream4.h"
#include "log.h"
#include "syntax/nal_unit_header_mvc_extension.h"
#include "syntax/nal_unit_header_svc_extension.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/prefix_nal_unit_svc.h"
#include "syntax/sei_rbsp.h"
#include "syntax/slice_layer_extension_rbsp.h"
#include "syntax/subset_seq_parameter_set_rbsp.h"

namespace {

using namespace velarin;

// Holds a copy of the input padded with kBitStreamGuardBytes zeros, with the reader set to the
// unpadded size. bytes is declared before reader, and SetData runs after the resize, so the reader
// gets the final buffer rather than one that resize could move.
struct TGuarded {
  explicit TGuarded(const uint8_t* Data, size_t Size) : bytes(Data, Data + Size) {
    bytes.resize(Size + kBitStreamGuardBytes, 0);
    reader.SetData(bytes.data(), static_cast<int32_t>(Size));
  }
  std::vector<uint8_t> bytes;
  TBitStream4 reader;
};

// A PPS whose switches come from one byte, so that every slice header branch is reached.
Tpic_parameter_set_rbsp PpsFrom(uint8_t Bits) {
  // The braces zero every field that is not set below.
  Tpic_parameter_set_rbsp pps{};
  pps.entropy_coding_mode_flag = Bits & 1;
  pps.bottom_field_pic_order_in_frame_present_flag = (Bits >> 1) & 1;
  pps.weighted_pred_flag = (Bits >> 2) & 1;
  pps.weighted_bipred_idc = (Bits >> 3) & 1;
  pps.deblocking_filter_control_present_flag = (Bits >> 4) & 1;
  pps.redundant_pic_cnt_present_flag = (Bits >> 5) & 1;
  // Bit 6 picks between the two ends of the range, 0 or 31.
  pps.num_ref_idx_l0_default_active_minus1 = (Bits >> 6) & 1 ? 31 : 0;
  // Bit 7 turns on two slice groups with map type 4 and a change rate of 1.
  if (Bits & 0x80) {
    pps.num_slice_groups_minus1 = 1;
    pps.slice_group_map_type = 4;
    pps.SliceGroupChangeRate = 1;
  }
  return pps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // Static, so logging to stderr is turned off once per process rather than once per input.
  static const bool quiet = SetLogToStderr(false);
  (void)quiet;
  // This record is never reset between inputs. Each input parses into it again, so values left by
  // earlier inputs can stay where a parse does not overwrite them.
  static const auto subset = std::make_unique<Tsubset_seq_parameter_set_rbsp>();
  if (Size < 4) return 0;
  const uint8_t mode = Data[0];
  const uint8_t ppsBits = Data[1];
  // split is at least 2 and at most Size - 1. For example, Size 10 and Data[2] 20 give 2 + 20 % 8
  // = 6; after the three header bytes Size is 7, so spsSize is 4 and the unit is the last 3 bytes.
  const size_t split = 2 + (Data[2] % (Size - 2));
  Data += 3;
  Size -= 3;
  const size_t spsSize = split - 2 < Size ? split - 2 : Size;
  {
    TGuarded sps(Data, spsSize);
    Parse_subset_seq_parameter_set_rbsp(sps.reader, *subset);
  }
  TGuarded unit(Data + spsSize, Size - spsSize);
  TBitStream4& R = unit.reader;
  TSyntaxTree tree;
  const TNodeId nal = tree.AddChild(kNoNode, "NAL");
  // Bits 2 and 3 give nal_ref_idc from 0 to 3. The low two bits choose the case, and 3 falls to
  // the SEI default.
  const uint32_t nal_ref_idc = (mode >> 2) & 3;
  switch (mode & 3) {
    case 0:
      Update_TreeView_subset_seq_parameter_set_rbsp(tree, nal, *subset);
      break;
    case 1: {  // prefix NAL unit
      // The first bit of the unit chooses between the SVC and the MVC header.
      const uint32_t svc = R.Read1BitDW();
      Tnal_unit_header_svc_extension svcHeader{};
      Tnal_unit_header_mvc_extension mvcHeader{};
      if (svc != 0) {
        Parse_nal_unit_header_svc_extension(R, svcHeader);
        Tprefix_nal_unit_svc prefix{};
        Parse_prefix_nal_unit_svc(R, nal_ref_idc, svcHeader, prefix);
        Update_TreeView_nal_unit_header_svc_extension(tree, nal, svcHeader);
        Update_TreeView_prefix_nal_unit_svc(tree, nal, nal_ref_idc, svcHeader, prefix);
      } else {
        Parse_nal_unit_header_mvc_extension(R, mvcHeader);
        Update_TreeView_nal_unit_header_mvc_extension(tree, nal, mvcHeader);
      }
      break;
    }
    case 2: {  // coded slice extension with the subset SPS's sequence data
      const uint32_t svc = R.Read1BitDW();
      Tnal_unit_header_svc_extension svcHeader{};
      Tnal_unit_header_mvc_extension mvcHeader{};
      if (svc != 0)
        Parse_nal_unit_header_svc_extension(R, svcHeader);
      else
        Parse_nal_unit_header_mvc_extension(R, mvcHeader);
      auto sps = std::make_unique<Tseq_parameter_set_rbsp>();
      sps->seq_parameter_set_data = subset->seq_parameter_set_data;
      auto pps = std::make_unique<Tpic_parameter_set_rbsp>(PpsFrom(ppsBits));
      auto slice = std::make_unique<Tslice_layer_extension_rbsp>();
      // 20 is passed as nal_unit_type, the coded slice extension.
      Parse_slice_layer_extension_rbsp(R, 20, nal_ref_idc, *slice, subset->seq_parameter_set_svc_extension, svcHeader,
                                       *pps, *sps, svc, mvcHeader.non_idr_flag);
      Update_TreeView_slice_layer_extension_rbsp(tree, nal, 20, nal_ref_idc, *slice,
                                                 subset->seq_parameter_set_svc_extension, svcHeader, *pps, *sps, svc,
                                                 mvcHeader.non_idr_flag);
      break;
    }
    default: {  // SEI messages: the first message is of a type from 24 to 44
      Tnal_unit_header_mvc_extension header{};
      Parse_nal_unit_header_mvc_extension(R, header);
      // The first byte is the payload type, 24 to 44; for example, ppsBits 200 gives 24 + 200 % 21
      // = 35.
      std::vector<uint8_t> sei = {static_cast<uint8_t>(24 + ppsBits % 21)};
      // Appends the unit's bytes from the fourth onward, clamped so that a unit shorter than three
      // bytes adds nothing. These bytes come from the buffer itself, not from where R stopped.
      sei.insert(sei.end(),
                 unit.bytes.begin() + 3 > unit.bytes.end() - kBitStreamGuardBytes
                     ? unit.bytes.end() - kBitStreamGuardBytes
                     : unit.bytes.begin() + 3,
                 unit.bytes.end() - kBitStreamGuardBytes);
      TGuarded payload(sei.data(), sei.size());
      auto sps = std::make_unique<Tseq_parameter_set_rbsp>();
      auto pps = std::make_unique<Tpic_parameter_set_rbsp>();
      // Mode bit 4 passes the subset SPS, and bit 5 passes the MVC header; each is otherwise null.
      const bool withSubset = (mode & 0x10) != 0;
      Tsei_rbsp record;
      // 6 is the SEI nal_unit_type.
      Parse_sei_rbsp(payload.reader, *sps, *pps, 6, withSubset ? subset.get() : nullptr,
                     (mode & 0x20) ? &header : nullptr, record);
      Update_TreeView_sei_rbsp(tree, nal, *sps, *pps, 6, withSubset ? subset.get() : nullptr,
                               (mode & 0x20) ? &header : nullptr, record);
      break;
    }
  }
  return 0;
}
