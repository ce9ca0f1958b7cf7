#include "syntax/buffering_period.h"

#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {

// One HRD's delay pairs; false when its CPB count exceeds the arrays.
bool ReadCpbDelays(TBitStream4& Reader, const Thrd_parameters& Hrd, uint32_t* Delay, uint32_t* Offset) {
  if (Hrd.cpb_cnt_minus1 >= kMaxCpbCount) {
    LogSeiCountOutOfBounds("buffering_period", "cpb_cnt_minus1");
    return false;
  }
  const int bits = static_cast<int>(Hrd.initial_cpb_removal_delay_length_minus1) + 1;
  for (uint32_t i = 0; i <= Hrd.cpb_cnt_minus1; ++i) {
    Delay[i] = Reader.ReadUpTo32BitsDW(bits);
    Offset[i] = Reader.ReadUpTo32BitsDW(bits);
  }
  return true;
}

bool ShowCpbDelays(TTreeWriter& P, const char* Heading, const Thrd_parameters& Hrd, const uint32_t* Delay,
                   const uint32_t* Offset) {
  if (Hrd.cpb_cnt_minus1 >= kMaxCpbCount) {
    P.Node("...");
    return false;
  }
  for (uint32_t i = 0; i <= Hrd.cpb_cnt_minus1; ++i) {
    TTreeWriter cpb = P.Under(P.Node(IndexedName(Heading, i)));
    cpb.Element(IndexedName("initial_cpb_removal_delay", i), Delay[i], kVariableBits);
    cpb.Element(IndexedName("initial_cpb_removal_delay_offset", i), Offset[i], kVariableBits);
  }
  return true;
}

}  // namespace

void Parse_buffering_period(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS, Tbuffering_period& Record) {
  const Tvui_parameters& vui = SPS.seq_parameter_set_data.vui_parameters;
  Record.seq_parameter_set_id = Reader.Read_ue();
  if (NalHrdPresent(SPS) && !ReadCpbDelays(Reader, vui.hrd_parameters_nal, Record.initial_cpb_removal_delay_nal,
                                           Record.initial_cpb_removal_delay_offset_nal))
    return;
  if (VclHrdPresent(SPS))
    ReadCpbDelays(Reader, vui.hrd_parameters_vcl, Record.initial_cpb_removal_delay_vcl,
                  Record.initial_cpb_removal_delay_offset_vcl);
}

void Update_TreeView_buffering_period(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_rbsp& SPS,
                                      const Tbuffering_period& Record) {
  const Tvui_parameters& vui = SPS.seq_parameter_set_data.vui_parameters;
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("seq_parameter_set_id", Record.seq_parameter_set_id, kVariableBits);
  if (NalHrdPresent(SPS) && !ShowCpbDelays(P, "nal_cpb", vui.hrd_parameters_nal, Record.initial_cpb_removal_delay_nal,
                                           Record.initial_cpb_removal_delay_offset_nal))
    return;
  if (VclHrdPresent(SPS))
    ShowCpbDelays(P, "vcl_cpb", vui.hrd_parameters_vcl, Record.initial_cpb_removal_delay_vcl,
                  Record.initial_cpb_removal_delay_offset_vcl);
}

}  // namespace velarin
