/*
 * Binds the shared reference list walk to the plain form's names. Its record has no
 * abs_diff_view_idx_minus1, so the walk reads no view index for idc 4 or 5.
 */
#include "syntax/ref_pic_list_modification.h"

#include "syntax/reference_list_commands.h"

namespace velarin {
namespace {

// Order follows TNames: the structure node, the two flag names, then the log lines for a too-long
// list, a parse exception and a presenter exception.
constexpr reference_list::TNames kNames = {
    "ref_pic_list_modification( )",
    "ref_pic_list_modification_flag_l0",
    "ref_pic_list_modification_flag_l1",
    "tsv: Error in Parse_ref_pic_list_modification - too many entries.",
    "tsv: Error in Parse_ref_pic_list_modification call...",
    "tsv: Error in Update_TreeView_ref_pic_list_modification call...",
};

}  // namespace

bool Parse_ref_pic_list_modification(TBitStream4& Reader, uint32_t slice_type, Tref_pic_list_modification& Record) {
  return reference_list::Parse(Reader, slice_type, Record, kNames);
}

bool IsComplete(const Tref_pic_list_modification& Record) { return reference_list::IsComplete(Record); }

bool Update_TreeView_ref_pic_list_modification(TSyntaxTree& Tree, TNodeId Parent, uint32_t slice_type,
                                               const Tref_pic_list_modification& Record) {
  return reference_list::Update(Tree, Parent, slice_type, Record, kNames);
}

}  // namespace velarin
