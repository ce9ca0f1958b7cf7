#include "syntax/seq_parameter_set_extension_rbsp.h"

#include "log.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {
constexpr int kSpsExtensionWidth = 38;
}  // namespace

bool IsCut_seq_parameter_set_extension_rbsp(const Tseq_parameter_set_extension_rbsp& Record) {
  return Record.aux_format_idc != 0 && Record.bit_depth_aux_minus8 > kMaxBitDepthAuxMinus8;
}

bool Parse_seq_parameter_set_extension_rbsp(TBitStream4& Reader, Tseq_parameter_set_extension_rbsp& Record) {
  try {
    Record = {};
    Record.seq_parameter_set_id = Reader.Read_ue();
    Record.aux_format_idc = Reader.Read_ue();
    if (Record.aux_format_idc != 0) {
      Record.bit_depth_aux_minus8 = Reader.Read_ue();
      if (IsCut_seq_parameter_set_extension_rbsp(Record)) {
        Log("tsv: Error in Parse_seq_parameter_set_extension_rbsp - bit_depth_aux_minus8 out of range.");
        return false;
      }
      const int bits = static_cast<int>(Record.bit_depth_aux_minus8) + 9;
      Record.alpha_incr_flag = Reader.Read1BitDW();
      Record.alpha_opaque_value = Reader.ReadUpTo32BitsDW(bits);
      Record.alpha_transparent_value = Reader.ReadUpTo32BitsDW(bits);
    }
    Record.additional_extension_flag = Reader.Read1BitDW();
    Reader.ReadBitsAlignToByte();
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_seq_parameter_set_extension_rbsp call...");
    return false;
  }
}

bool Update_TreeView_seq_parameter_set_extension_rbsp(TSyntaxTree& Tree, TNodeId Parent,
                                                      const Tseq_parameter_set_extension_rbsp& Record) {
  try {
    TTreeWriter ext(Tree, Tree.AddChild(Parent, "seq_parameter_set_extension_rbsp( )"), kSpsExtensionWidth);
    ext.Element("seq_parameter_set_id", Record.seq_parameter_set_id, kVariableBits);
    ext.Element("aux_format_idc", Record.aux_format_idc, kVariableBits);
    if (Record.aux_format_idc != 0) {
      ext.Element("bit_depth_aux_minus8", Record.bit_depth_aux_minus8, kVariableBits);
      if (IsCut_seq_parameter_set_extension_rbsp(Record)) {
        ext.Node("...");
        return true;
      }
      ext.Flag("alpha_incr_flag", Record.alpha_incr_flag);
      ext.Element("alpha_opaque_value", Record.alpha_opaque_value, kVariableBits);
      ext.Element("alpha_transparent_value", Record.alpha_transparent_value, kVariableBits);
    }
    ext.Flag("additional_extension_flag", Record.additional_extension_flag);
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_seq_parameter_set_extension_rbsp call...");
    return false;
  }
}

}  // namespace velarin
