// seq_parameter_set_rbsp( ) (nal_unit_type 7).
#pragma once

#include "syntax/seq_parameter_set_data.h"

namespace velarin {

struct Tseq_parameter_set_rbsp {
  Tseq_parameter_set_data seq_parameter_set_data;
};

bool Parse_seq_parameter_set_rbsp(TBitStream4& Reader, Tseq_parameter_set_rbsp& Record);
bool Update_TreeView_seq_parameter_set_rbsp(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_rbsp& Record);

}  // namespace velarin
