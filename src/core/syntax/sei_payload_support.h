// What the SEI payload units share: the name column of every SEI tree, the one
// log line for a count that exceeds a record's array, and the HRD presence
// rules that buffering_period and pic_timing take from the SPS in force.
#pragma once

#include <string_view>

#include "syntax/seq_parameter_set_rbsp.h"

namespace velarin {

constexpr int kSeiNameWidth = 42;

// "vld: Error in Parse_sei_message - <Payload> : <Element> out of bounds"
void LogSeiCountOutOfBounds(std::string_view Payload, std::string_view Element);

// NalHrdBpPresentFlag and VclHrdBpPresentFlag: an SPS without VUI has no HRD.
inline bool NalHrdPresent(const Tseq_parameter_set_rbsp& SPS) {
  const Tseq_parameter_set_data& data = SPS.seq_parameter_set_data;
  return data.vui_parameters_present_flag != 0 && data.vui_parameters.nal_hrd_parameters_present_flag != 0;
}

inline bool VclHrdPresent(const Tseq_parameter_set_rbsp& SPS) {
  const Tseq_parameter_set_data& data = SPS.seq_parameter_set_data;
  return data.vui_parameters_present_flag != 0 && data.vui_parameters.vcl_hrd_parameters_present_flag != 0;
}

}  // namespace velarin
