#include "syntax/ref_pic_list_modification.h"

#include <algorithm>

#include "log.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {

constexpr int kWidth = 38;
constexpr uint32_t kEndOfList = 3;

// Reads one list's entries from First until idc 3; false when the list does
// not end within its capacity.
bool ParseList(TBitStream4& Reader, uint32_t First, Tref_pic_list_modification& Record, uint32_t& Count) {
  for (Count = 0; Count < kModificationEntriesPerList;) {
    const uint32_t i = First + Count;
    const uint32_t idc = Reader.Read_ue();
    Record.modification_of_pic_nums_idc[i] = idc;
    if (idc == 0 || idc == 1) Record.abs_diff_pic_num_minus1[i] = Reader.Read_ue();
    if (idc == 2) Record.long_term_pic_num[i] = Reader.Read_ue();
    ++Count;
    if (idc == kEndOfList) return true;
  }
  Log("tsv: Error in Parse_ref_pic_list_modification - too many entries.");
  return false;
}

bool ListComplete(uint32_t Flag, const Tref_pic_list_modification& Record, uint32_t First, uint32_t Count) {
  const uint32_t stored = std::min(Count, kModificationEntriesPerList);
  return Flag == 0 || (stored > 0 && Record.modification_of_pic_nums_idc[First + stored - 1] == kEndOfList);
}

// The flag, then the list's entries, then "..." when the list was cut.
void ShowList(TTreeWriter& Out, const char* FlagName, uint32_t Flag, const Tref_pic_list_modification& Record,
              uint32_t First, uint32_t Count) {
  Out.Flag(FlagName, Flag);
  if (Flag == 0) return;
  for (uint32_t n = 0; n < Count && n < kModificationEntriesPerList; ++n) {
    const uint32_t i = First + n;
    const uint32_t idc = Record.modification_of_pic_nums_idc[i];
    Out.Element("modification_of_pic_nums_idc", idc, kVariableBits);
    if (idc == 0 || idc == 1) Out.Element("abs_diff_pic_num_minus1", Record.abs_diff_pic_num_minus1[i], kVariableBits);
    if (idc == 2) Out.Element("long_term_pic_num", Record.long_term_pic_num[i], kVariableBits);
  }
  if (!ListComplete(Flag, Record, First, Count)) Out.Node("...");
}

}  // namespace

bool Parse_ref_pic_list_modification(TBitStream4& Reader, uint32_t slice_type, Tref_pic_list_modification& Record) {
  try {
    Record = {};
    if (slice_type % 5 != 2 && slice_type % 5 != 4) {
      Record.ref_pic_list_modification_flag_l0 = Reader.Read1BitDW();
      if (Record.ref_pic_list_modification_flag_l0 != 0 && !ParseList(Reader, 0, Record, Record.Count1)) return false;
    }
    if (slice_type % 5 == 1) {
      Record.ref_pic_list_modification_flag_l1 = Reader.Read1BitDW();
      if (Record.ref_pic_list_modification_flag_l1 != 0 &&
          !ParseList(Reader, kModificationEntriesPerList, Record, Record.Count2))
        return false;
    }
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_ref_pic_list_modification call...");
    return false;
  }
}

bool IsComplete(const Tref_pic_list_modification& Record) {
  return ListComplete(Record.ref_pic_list_modification_flag_l0, Record, 0, Record.Count1) &&
         ListComplete(Record.ref_pic_list_modification_flag_l1, Record, kModificationEntriesPerList, Record.Count2);
}

bool Update_TreeView_ref_pic_list_modification(TSyntaxTree& Tree, TNodeId Parent, uint32_t slice_type,
                                               const Tref_pic_list_modification& Record) {
  try {
    TTreeWriter out = TTreeWriter(Tree, Parent, kWidth).Under(Tree.AddChild(Parent, "ref_pic_list_modification( )"));
    if (slice_type % 5 != 2 && slice_type % 5 != 4) {
      ShowList(out, "ref_pic_list_modification_flag_l0", Record.ref_pic_list_modification_flag_l0, Record, 0,
               Record.Count1);
      if (!ListComplete(Record.ref_pic_list_modification_flag_l0, Record, 0, Record.Count1)) return true;
    }
    if (slice_type % 5 == 1)
      ShowList(out, "ref_pic_list_modification_flag_l1", Record.ref_pic_list_modification_flag_l1, Record,
               kModificationEntriesPerList, Record.Count2);
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_ref_pic_list_modification call...");
    return false;
  }
}

}  // namespace velarin
