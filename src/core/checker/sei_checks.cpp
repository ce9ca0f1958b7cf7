#include "checker/sei_checks.h"

#include <string>

#include "bitstream/bit_stream4.h"
#include "syntax/buffering_period.h"
#include "syntax/pic_timing.h"
#include "syntax/sei_message.h"
#include "syntax/sei_payload_support.h"
#include "syntax/sei_payload_table.h"

namespace velarin {
namespace {

constexpr TCheckGroup kGroup = TCheckGroup::Sei;

}  // namespace

void TSeiChecks::OnSEI(TCheckContext& Context) {
  const TCheckedUnit& u = *Context.Unit;
  if (u.nal_ref_idc != 0)
    Context.Report(kGroup, TCheckType::Error, "7.4.1",
                   "nal_ref_idc is " + std::to_string(u.nal_ref_idc) + " in an SEI unit; it shall be 0");
  if (!u.RbspComplete) return;
  const uint8_t* data = u.Rbsp;
  const int32_t end = u.RbspSize - 1;  // the last byte holds rbsp_trailing_bits
  if (end < 1 || data[end] != 0x80) {
    Context.Report(kGroup, TCheckType::Error, "7.3.2.3", "the SEI unit does not end with rbsp_trailing_bits (0x80)");
    return;
  }
  TBitStream4 reader;
  if (end - 1 <= 0 || reader.SetData(data + 1, end - 1) != S_OK) return;
  for (int message = 0; reader.DataSizeLeft() > 0; ++message) {
    const int32_t start = 1 + reader.ByteIndex();
    uint32_t type = 0, size = 0;
    if (!Read_sei_message_header(reader, type, size)) {
      Context.Report(kGroup, TCheckType::Error, "7.3.2.3.1",
                     "SEI message " + std::to_string(message) + " at byte " + std::to_string(start) +
                         ": its header runs past the end of the unit");
      return;
    }
    const std::string name = "SEI message " + std::to_string(message) + " (payloadType " + std::to_string(type) + ")";
    const int32_t left = reader.DataSizeLeft();
    if (size > static_cast<uint32_t>(left)) {
      Context.Report(kGroup, TCheckType::Error, "7.4.2.3.1",
                     name + ": payloadSize " + std::to_string(size) + " exceeds the " + std::to_string(left) +
                         " bytes left in the unit");
      return;
    }
    if (SEIPayloadRow(type).Reserved)
      Context.Report(kGroup, TCheckType::Warning, "D.2",
                     name + ": the payload type is reserved; decoders ignore the message");
    if (type == 0) FBufferingPeriod = true;
    if (type == 1) FPicTiming = true;
    if (type <= 1) CheckTimingPayload(Context, type, reader.NextByte(), size);
    reader.DumpBits(8 * int64_t{size});
  }
}

void TSeiChecks::CheckTimingPayload(TCheckContext& Context, uint32_t Type, const uint8_t* Payload, uint32_t Size) {
  if (Size == 0) {
    Context.Report(kGroup, TCheckType::Error, Type == 0 ? "D.1.2" : "D.1.3",
                   std::string(Type == 0 ? "buffering_period" : "pic_timing") + " has payloadSize 0");
    return;
  }
  // The payload alone: reading past payloadSize shows as a short payload.
  TSEIPayloadCopy payload(Payload, static_cast<int32_t>(Size));
  TBitStream4& reader = payload.Reader();
  const Tseq_parameter_set_rbsp* sps = nullptr;
  if (Type == 0) {
    TBitStream4 peek = reader;
    const uint32_t id = peek.Read_ue();
    if (const TStoredSPS* stored = Context.Sets().LatestSPS(id)) sps = stored->SPS.get();
    if (sps == nullptr) {
      Context.Report(
          TCheckGroup::ParameterSets, TCheckType::Error, "7.4.1.2.1",
          "the buffering period names seq_parameter_set_id " + std::to_string(id) + ", which was never sent");
      return;
    }
    Tbuffering_period record{};
    Parse_buffering_period(reader, *sps, record);
  } else {
    // Picture timing is read with the SPS in force, or before the first
    // picture with the latest one sent.
    const TParameterSetStore& sets = Context.Sets();
    const TStoredSPS* active = sets.ActiveSPS() >= 0 ? sets.SPS(static_cast<uint32_t>(sets.ActiveSPS())) : nullptr;
    sps = active != nullptr ? active->SPS.get() : sets.NewestSPS();
    if (sps == nullptr) return;
    if (!NalHrdPresent(*sps) && !VclHrdPresent(*sps) &&
        (sps->seq_parameter_set_data.vui_parameters_present_flag == 0 ||
         sps->seq_parameter_set_data.vui_parameters.pic_struct_present_flag == 0)) {
      Context.Report(kGroup, TCheckType::Error, "D.2.3",
                     "pic_timing is present, but the SPS has neither HRD parameters nor pic_struct_present_flag: "
                     "then no picture timing SEI shall be present");
      return;
    }
    Tpic_timing record{};
    Parse_pic_timing(reader, *sps, record);
  }
  if (reader.EndOfStream() || reader.RemainBits() < 0)
    Context.Report(kGroup, TCheckType::Error, Type == 0 ? "D.1.2" : "D.1.3",
                   std::string(Type == 0 ? "buffering_period" : "pic_timing") + " needs more than its payloadSize of " +
                       std::to_string(Size) + " bytes");
}

void TSeiChecks::OnNewPicture(TCheckContext& Context, bool IDR, const Tseq_parameter_set_rbsp& SPS) {
  const Tseq_parameter_set_data& s = SPS.seq_parameter_set_data;
  const bool hrd = NalHrdPresent(SPS) || VclHrdPresent(SPS);
  const bool picStruct = s.vui_parameters_present_flag != 0 && s.vui_parameters.pic_struct_present_flag != 0;
  if (IDR && hrd && !FBufferingPeriod)
    Context.Report(kGroup, TCheckType::Error, "D.2.2",
                   "an IDR access unit has no buffering period SEI although the SPS has HRD parameters");
  if ((hrd || picStruct) && !FPicTiming)
    Context.Report(kGroup, TCheckType::Error, "D.2.3",
                   std::string("the access unit has no picture timing SEI although the SPS has ") +
                       (hrd ? "HRD parameters" : "pic_struct_present_flag 1"));
  FBufferingPeriod = false;
  FPicTiming = false;
}

}  // namespace velarin
