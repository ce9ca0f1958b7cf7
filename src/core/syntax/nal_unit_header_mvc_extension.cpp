#include "syntax/nal_unit_header_mvc_extension.h"

#include "log.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {
constexpr int kWidth = 38;
}  // namespace

bool Parse_nal_unit_header_mvc_extension(TBitStream4& Reader, Tnal_unit_header_mvc_extension& Record) {
  try {
    Record = {};
    Record.non_idr_flag = Reader.Read1BitDW();
    Record.priority_id = Reader.Read6BitsDW();
    Record.view_id = Reader.Read10BitsDW();
    Record.temporal_id = Reader.Read3BitsDW();
    Record.anchor_pic_flag = Reader.Read1BitDW();
    Record.inter_view_flag = Reader.Read1BitDW();
    Record.reserved_one_bit = Reader.Read1BitDW();
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_nal_unit_header_mvc_extension call...");
    return false;
  }
}

bool Update_TreeView_nal_unit_header_mvc_extension(TSyntaxTree& Tree, TNodeId Parent,
                                                   const Tnal_unit_header_mvc_extension& Record) {
  try {
    TTreeWriter out(Tree, Tree.AddChild(Parent, "nal_unit_header_mvc_extension( )"), kWidth);
    out.Flag("non_idr_flag", Record.non_idr_flag);
    out.Element("priority_id", Record.priority_id, 6);
    out.Element("view_id", Record.view_id, 10);
    out.Element("temporal_id", Record.temporal_id, 3);
    out.Flag("anchor_pic_flag", Record.anchor_pic_flag);
    out.Flag("inter_view_flag", Record.inter_view_flag);
    out.Element("reserved_one_bit", Record.reserved_one_bit, 1);
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_nal_unit_header_mvc_extension call...");
    return false;
  }
}

}  // namespace velarin
