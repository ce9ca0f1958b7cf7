// subset_seq_parameter_set_rbsp( ) (nal_unit_type 15): the SPS data of an SVC
// or MVC layer with its scalable (profiles 83, 86) or multiview (118, 128)
// extension.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/mvc_vui_parameters_extension.h"
#include "syntax/seq_parameter_set_data.h"
#include "syntax/seq_parameter_set_mvc_extension.h"
#include "syntax/seq_parameter_set_svc_extension.h"
#include "syntax/svc_vui_parameters_extension.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// About 17 MiB: keep one per owner and reuse it.
struct Tsubset_seq_parameter_set_rbsp {
  Tseq_parameter_set_data seq_parameter_set_data;
  Tseq_parameter_set_svc_extension seq_parameter_set_svc_extension;
  uint32_t svc_vui_parameters_present_flag;
  Tsvc_vui_parameters_extension svc_vui_parameters_extension;
  uint32_t bit_equal_to_one;
  Tseq_parameter_set_mvc_extension seq_parameter_set_mvc_extension;
  uint32_t mvc_vui_parameters_present_flag;
  Tmvc_vui_parameters_extension mvc_vui_parameters_extension;
  uint32_t additional_extension2_flag;
  // The last flag read.
  uint32_t additional_extension2_data_flag;
};

// Profiles with an extension branch.
bool IsSvcProfile(uint32_t profile_idc);
bool IsMvcProfile(uint32_t profile_idc);

// Every field that the syntax skips reads 0 afterwards. The record must be zero
// or hold an earlier parse (the MVC arrays are cleared as far as that parse's
// counts reach). A nested structure that was cut stops the parse (false).
bool Parse_subset_seq_parameter_set_rbsp(TBitStream4& Reader, Tsubset_seq_parameter_set_rbsp& Record);
bool Update_TreeView_subset_seq_parameter_set_rbsp(TSyntaxTree& Tree, TNodeId Parent,
                                                   const Tsubset_seq_parameter_set_rbsp& Record);
// Zeroes the record as cheaply as its last parse allows.
void Clear_subset_seq_parameter_set_rbsp(Tsubset_seq_parameter_set_rbsp& Record);

}  // namespace velarin
