#include "syntax/seq_parameter_set_rbsp.h"

#include "log.h"

namespace velarin {

bool Parse_seq_parameter_set_rbsp(TBitStream4& Reader, Tseq_parameter_set_rbsp& Record) {
  try {
    if (!Parse_seq_parameter_set_data(Reader, Record.seq_parameter_set_data)) return false;
    Reader.ReadBitsAlignToByte();
    return true;
  } catch (...) {
    Log("vld: Error in Parse_seq_parameter_set_rbsp call...");
    return false;
  }
}

bool Update_TreeView_seq_parameter_set_rbsp(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_rbsp& Record) {
  try {
    const TNodeId node = Tree.AddChild(Parent, "seq_parameter_set_rbsp( )");
    const bool shown = Update_TreeView_seq_parameter_set_data(Tree, node, Record.seq_parameter_set_data);
    Tree.Expand(node);
    return shown;
  } catch (...) {
    Log("vld: Error in Update_TreeView_seq_parameter_set_rbsp call...");
    return false;
  }
}

}  // namespace velarin
