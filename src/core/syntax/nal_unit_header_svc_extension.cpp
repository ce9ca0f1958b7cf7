#include "syntax/nal_unit_header_svc_extension.h"

#include "log.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {
constexpr int kWidth = 38;
}  // namespace

bool Parse_nal_unit_header_svc_extension(TBitStream4& Reader, Tnal_unit_header_svc_extension& Record) {
  try {
    Record = {};
    Record.idr_flag = Reader.Read1BitDW();
    Record.priority_id = Reader.Read6BitsDW();
    Record.no_inter_layer_pred_flag = Reader.Read1BitDW();
    Record.dependency_id = Reader.Read3BitsDW();
    Record.quality_id = Reader.Read4BitsDW();
    Record.temporal_id = Reader.Read3BitsDW();
    Record.use_ref_base_pic_flag = Reader.Read1BitDW();
    Record.discardable_flag = Reader.Read1BitDW();
    Record.output_flag = Reader.Read1BitDW();
    Record.reserved_three_2bits = Reader.Read2BitsDW();
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_nal_unit_header_svc_extension call...");
    return false;
  }
}

bool Update_TreeView_nal_unit_header_svc_extension(TSyntaxTree& Tree, TNodeId Parent,
                                                   const Tnal_unit_header_svc_extension& Record) {
  try {
    TTreeWriter out(Tree, Tree.AddChild(Parent, "nal_unit_header_svc_extension( )"), kWidth);
    out.Flag("idr_flag", Record.idr_flag);
    out.Element("priority_id", Record.priority_id, 6);
    out.Flag("no_inter_layer_pred_flag", Record.no_inter_layer_pred_flag);
    out.Element("dependency_id", Record.dependency_id, 3);
    out.Element("quality_id", Record.quality_id, 4);
    out.Element("temporal_id", Record.temporal_id, 3);
    out.Flag("use_ref_base_pic_flag", Record.use_ref_base_pic_flag);
    out.Flag("discardable_flag", Record.discardable_flag);
    out.Flag("output_flag", Record.output_flag);
    out.Element("reserved_three_2bits", Record.reserved_three_2bits, 2);
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_nal_unit_header_svc_extension call...");
    return false;
  }
}

}  // namespace velarin
