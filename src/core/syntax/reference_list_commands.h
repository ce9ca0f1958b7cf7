// The list walk shared by ref_pic_list_modification( ) and its MVC form: both
// read, per list, commands until idc 3; the MVC form adds the inter-view
// commands (idc 4 and 5) and its own names. Used by those two units only.
#pragma once

#include <algorithm>
#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "log.h"
#include "syntax/node_text.h"
#include "syntax/ref_pic_list_modification.h"
#include "syntax/syntax_tree.h"

namespace velarin::reference_list {

// The names one form uses: its structure node, its flags and its log lines.
struct TNames {
  const char* Structure;
  const char* FlagL0;
  const char* FlagL1;
  const char* ParseError;  // a list longer than its capacity
  const char* ParseCall;   // an exception in the parser
  const char* UpdateCall;  // an exception in the presenter
};

template <class R>
constexpr bool kInterView = requires(R r) {
  r.abs_diff_view_idx_minus1;
};

constexpr int kWidth = 38;
constexpr uint32_t kEndOfList = 3;

// Reads one list's entries from First until idc 3; false when the list does
// not end within its capacity.
template <class R>
bool ParseList(TBitStream4& Reader, uint32_t First, R& Record, uint32_t& Count, const TNames& Names) {
  for (Count = 0; Count < kModificationEntriesPerList;) {
    const uint32_t i = First + Count;
    const uint32_t idc = Reader.Read_ue();
    Record.modification_of_pic_nums_idc[i] = idc;
    if (idc == 0 || idc == 1) Record.abs_diff_pic_num_minus1[i] = Reader.Read_ue();
    if (idc == 2) Record.long_term_pic_num[i] = Reader.Read_ue();
    if constexpr (kInterView<R>) {
      if (idc == 4 || idc == 5) Record.abs_diff_view_idx_minus1[i] = Reader.Read_ue();
    }
    ++Count;
    if (idc == kEndOfList) return true;
  }
  Log(Names.ParseError);
  return false;
}

template <class R>
bool ListComplete(uint32_t Flag, const R& Record, uint32_t First, uint32_t Count) {
  const uint32_t stored = std::min(Count, kModificationEntriesPerList);
  return Flag == 0 || (stored > 0 && Record.modification_of_pic_nums_idc[First + stored - 1] == kEndOfList);
}

// The flag, then the list's entries, then "..." when the list was cut.
template <class R>
void ShowList(TTreeWriter& Out, const char* FlagName, uint32_t Flag, const R& Record, uint32_t First, uint32_t Count) {
  Out.Flag(FlagName, Flag);
  if (Flag == 0) return;
  for (uint32_t n = 0; n < Count && n < kModificationEntriesPerList; ++n) {
    const uint32_t i = First + n;
    const uint32_t idc = Record.modification_of_pic_nums_idc[i];
    Out.Element("modification_of_pic_nums_idc", idc, kVariableBits);
    if (idc == 0 || idc == 1) Out.Element("abs_diff_pic_num_minus1", Record.abs_diff_pic_num_minus1[i], kVariableBits);
    if (idc == 2) Out.Element("long_term_pic_num", Record.long_term_pic_num[i], kVariableBits);
    if constexpr (kInterView<R>) {
      if (idc == 4 || idc == 5)
        Out.Element("abs_diff_view_idx_minus1", Record.abs_diff_view_idx_minus1[i], kVariableBits);
    }
  }
  if (!ListComplete(Flag, Record, First, Count)) Out.Node("...");
}

template <class R>
bool Parse(TBitStream4& Reader, uint32_t slice_type, R& Record, const TNames& Names) {
  try {
    Record = {};
    if (slice_type % 5 != 2 && slice_type % 5 != 4) {
      Record.ref_pic_list_modification_flag_l0 = Reader.Read1BitDW();
      if (Record.ref_pic_list_modification_flag_l0 != 0 && !ParseList(Reader, 0, Record, Record.Count1, Names))
        return false;
    }
    if (slice_type % 5 == 1) {
      Record.ref_pic_list_modification_flag_l1 = Reader.Read1BitDW();
      if (Record.ref_pic_list_modification_flag_l1 != 0 &&
          !ParseList(Reader, kModificationEntriesPerList, Record, Record.Count2, Names))
        return false;
    }
    return true;
  } catch (...) {
    Log(Names.ParseCall);
    return false;
  }
}

template <class R>
bool IsComplete(const R& Record) {
  return ListComplete(Record.ref_pic_list_modification_flag_l0, Record, 0, Record.Count1) &&
         ListComplete(Record.ref_pic_list_modification_flag_l1, Record, kModificationEntriesPerList, Record.Count2);
}

template <class R>
bool Update(TSyntaxTree& Tree, TNodeId Parent, uint32_t slice_type, const R& Record, const TNames& Names) {
  try {
    TTreeWriter out = TTreeWriter(Tree, Parent, kWidth).Under(Tree.AddChild(Parent, Names.Structure));
    if (slice_type % 5 != 2 && slice_type % 5 != 4) {
      ShowList(out, Names.FlagL0, Record.ref_pic_list_modification_flag_l0, Record, 0, Record.Count1);
      if (!ListComplete(Record.ref_pic_list_modification_flag_l0, Record, 0, Record.Count1)) return true;
    }
    if (slice_type % 5 == 1)
      ShowList(out, Names.FlagL1, Record.ref_pic_list_modification_flag_l1, Record, kModificationEntriesPerList,
               Record.Count2);
    return true;
  } catch (...) {
    Log(Names.UpdateCall);
    return false;
  }
}

}  // namespace velarin::reference_list
