/*
 * Parses and displays the SVC prefix NAL unit body. Its layout depends on nal_ref_idc and on flags
 * of the SVC header extension, which is parsed before it. Parse_prefix_nal_unit_svc fills a
 * Tprefix_nal_unit_svc, and the tree function walks the same conditions over that record, so both
 * must get the same nal_ref_idc and Header. HasBaseMarking is the one shared test for whether a
 * base picture marking follows, which keeps the two paths in step.
 */
#include "syntax/prefix_nal_unit_svc.h"

#include "log.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {

constexpr int kWidth = 38;

// True only for a non-IDR picture where the header asks to use the reference base picture or the
// body asks to store it. store_ref_base_pic_flag must already be read.
bool HasBaseMarking(const Tnal_unit_header_svc_extension& Header, const Tprefix_nal_unit_svc& Record) {
  return (Header.use_ref_base_pic_flag != 0 || Record.store_ref_base_pic_flag != 0) && Header.idr_flag == 0;
}

// Every flag is read to keep the reader moving, but only the last one survives; each read
// overwrites the one before.
void ReadExtensionDataFlags(TBitStream4& Reader, Tprefix_nal_unit_svc& Record) {
  while (Reader.more_rbsp_data()) Record.additional_prefix_nal_unit_extension_data_flag = Reader.Read1BitDW();
}

}  // namespace

bool Parse_prefix_nal_unit_svc(TBitStream4& Reader, uint32_t nal_ref_idc, const Tnal_unit_header_svc_extension& Header,
                               Tprefix_nal_unit_svc& Record) {
  try {
    // Zeroing the record first means fields skipped by the branches below read as 0 in the tree.
    Record = {};
    if (nal_ref_idc == 0) {
      ReadExtensionDataFlags(Reader, Record);
      return true;
    }
    Record.store_ref_base_pic_flag = Reader.Read1BitDW();
    if (HasBaseMarking(Header, Record) && !Parse_dec_ref_base_pic_marking(Reader, Record.dec_ref_base_pic_marking))
      return false;
    Record.additional_prefix_nal_unit_extension_flag = Reader.Read1BitDW();
    if (Record.additional_prefix_nal_unit_extension_flag != 0) ReadExtensionDataFlags(Reader, Record);
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_prefix_nal_unit_svc call...");
    return false;
  }
}

bool Update_TreeView_prefix_nal_unit_svc(TSyntaxTree& Tree, TNodeId Parent, uint32_t nal_ref_idc,
                                         const Tnal_unit_header_svc_extension& Header,
                                         const Tprefix_nal_unit_svc& Record) {
  try {
    const TNodeId node = Tree.AddChild(Parent, "prefix_nal_unit_svc( )");
    Tree.Expand(node);
    // The node is added and expanded before this test, so an nal_ref_idc of 0 still shows an empty
    // prefix_nal_unit_svc( ) node.
    if (nal_ref_idc == 0) return true;
    TTreeWriter out(Tree, node, kWidth);
    out.Flag("store_ref_base_pic_flag", Record.store_ref_base_pic_flag);
    if (HasBaseMarking(Header, Record)) {
      Update_TreeView_dec_ref_base_pic_marking(Tree, node, Record.dec_ref_base_pic_marking);
      // When the marking was not read to its end, the parse returned there and the later flags
      // were never read, so they are not shown.
      if (!IsComplete(Record.dec_ref_base_pic_marking)) return true;
    }
    out.Flag("additional_prefix_nal_unit_extension_flag", Record.additional_prefix_nal_unit_extension_flag);
    out.Flag("additional_prefix_nal_unit_extension_data_flag", Record.additional_prefix_nal_unit_extension_data_flag);
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_prefix_nal_unit_svc call...");
    return false;
  }
}

}  // namespace velarin
