/*
 * Reads a subset SPS and builds its tree. It starts with the common SPS data, then takes the SVC
 * or the MVC branch chosen by profile_idc, then reads the additional extension flag. Parse clears
 * the record first and returns false as soon as a nested structure stops early. The view walks the
 * same order. It uses CutOf to end at the structure where the parse stopped, so it never shows
 * fields that were not read. Both functions log any exception and return false.
 */
#include "syntax/subset_seq_parameter_set_rbsp.h"

#include "log.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {

// Width handed to the TTreeWriter of this structure's own fields.
constexpr int kWidth = 38;

// Where the parse stopped early, so the tree ends there too.
enum class TCut { None, SequenceData, SvcVui, MvcVui };

// The tests run in parse order, so the earliest stop wins. The SVC and MVC tests also require the
// present flag, because the VUI extension is parsed only when that flag is set.
TCut CutOf(const Tsubset_seq_parameter_set_rbsp& Record) {
  if (IsCut_seq_parameter_set_data(Record.seq_parameter_set_data)) return TCut::SequenceData;
  const uint32_t profile = Record.seq_parameter_set_data.profile_idc;
  if (IsSvcProfile(profile) && Record.svc_vui_parameters_present_flag != 0 &&
      IsCut_svc_vui_parameters_extension(Record.svc_vui_parameters_extension))
    return TCut::SvcVui;
  if (IsMvcProfile(profile) && Record.mvc_vui_parameters_present_flag != 0 &&
      IsCut_mvc_vui_parameters_extension(Record.mvc_vui_parameters_extension))
    return TCut::MvcVui;
  return TCut::None;
}

}  // namespace

// Profiles 83 and 86 take the SVC branch, and 118 and 128 the MVC branch. Any other profile takes
// neither and goes straight to additional_extension2_flag.
bool IsSvcProfile(uint32_t profile_idc) { return profile_idc == 83 || profile_idc == 86; }
bool IsMvcProfile(uint32_t profile_idc) { return profile_idc == 118 || profile_idc == 128; }

// Clearing first is what makes the fields of the branch not taken read 0. It does the same for any
// fields left unread after an early false return.
void Clear_subset_seq_parameter_set_rbsp(Tsubset_seq_parameter_set_rbsp& Record) {
  Tsubset_seq_parameter_set_rbsp& r = Record;
  r.seq_parameter_set_data = {};
  r.seq_parameter_set_svc_extension = {};
  r.svc_vui_parameters_present_flag = 0;
  r.svc_vui_parameters_extension = {};
  r.bit_equal_to_one = 0;
  Clear_seq_parameter_set_mvc_extension(r.seq_parameter_set_mvc_extension);
  r.mvc_vui_parameters_present_flag = 0;
  Clear_mvc_vui_parameters_extension(r.mvc_vui_parameters_extension);
  r.additional_extension2_flag = 0;
  r.additional_extension2_data_flag = 0;
}

bool Parse_subset_seq_parameter_set_rbsp(TBitStream4& Reader, Tsubset_seq_parameter_set_rbsp& Record) {
  try {
    Tsubset_seq_parameter_set_rbsp& r = Record;
    Clear_subset_seq_parameter_set_rbsp(r);
    // A cut SPS data ends the parse before any extension or flag is read; those fields stay
    // cleared.
    if (!Parse_seq_parameter_set_data(Reader, r.seq_parameter_set_data)) return false;
    const uint32_t profile = r.seq_parameter_set_data.profile_idc;
    if (IsSvcProfile(profile)) {
      Parse_seq_parameter_set_svc_extension(Reader, r.seq_parameter_set_data.ChromaArrayType,
                                            r.seq_parameter_set_svc_extension);
      r.svc_vui_parameters_present_flag = Reader.Read1BitDW();
      if (r.svc_vui_parameters_present_flag != 0 &&
          !Parse_svc_vui_parameters_extension(Reader, r.svc_vui_parameters_extension))
        return false;
    } else if (IsMvcProfile(profile)) {
      // The bit is stored as read and not checked against 1.
      r.bit_equal_to_one = Reader.Read1BitDW();
      Parse_seq_parameter_set_mvc_extension(Reader, r.seq_parameter_set_mvc_extension);
      r.mvc_vui_parameters_present_flag = Reader.Read1BitDW();
      if (r.mvc_vui_parameters_present_flag != 0 &&
          !Parse_mvc_vui_parameters_extension(Reader, r.mvc_vui_parameters_extension))
        return false;
    }
    r.additional_extension2_flag = Reader.Read1BitDW();
    // Every remaining bit up to the RBSP trailing bits is consumed, but only the last one read is
    // kept.
    if (r.additional_extension2_flag != 0)
      while (Reader.more_rbsp_data()) r.additional_extension2_data_flag = Reader.Read1BitDW();
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_subset_seq_parameter_set_rbsp call...");
    return false;
  }
}

bool Update_TreeView_subset_seq_parameter_set_rbsp(TSyntaxTree& Tree, TNodeId Parent,
                                                   const Tsubset_seq_parameter_set_rbsp& Record) {
  try {
    const Tsubset_seq_parameter_set_rbsp& r = Record;
    const TNodeId node = Tree.AddChild(Parent, "subset_seq_parameter_set_rbsp( )");
    // The structure node opens expanded, so its fields are visible at once.
    Tree.Expand(node);
    TTreeWriter out(Tree, node, kWidth);
    // The cut is worked out before anything is written, so the right branch can end the listing.
    const TCut cut = CutOf(r);
    Update_TreeView_seq_parameter_set_data(Tree, node, r.seq_parameter_set_data);
    // The SPS data view already shows where it stopped, so nothing follows it here.
    if (cut == TCut::SequenceData) return true;
    const uint32_t profile = r.seq_parameter_set_data.profile_idc;
    if (IsSvcProfile(profile)) {
      Update_TreeView_seq_parameter_set_svc_extension(Tree, node, r.seq_parameter_set_data.ChromaArrayType,
                                                      r.seq_parameter_set_svc_extension);
      out.Flag("svc_vui_parameters_present_flag", r.svc_vui_parameters_present_flag);
      if (r.svc_vui_parameters_present_flag != 0)
        Update_TreeView_svc_vui_parameters_extension(Tree, node, r.svc_vui_parameters_extension);
    } else if (IsMvcProfile(profile)) {
      out.Element("bit_equal_to_one", r.bit_equal_to_one, 1);
      Update_TreeView_seq_parameter_set_mvc_extension(Tree, node, r.seq_parameter_set_mvc_extension);
      out.Flag("mvc_vui_parameters_present_flag", r.mvc_vui_parameters_present_flag);
      if (r.mvc_vui_parameters_present_flag != 0)
        Update_TreeView_mvc_vui_parameters_extension(Tree, node, r.mvc_vui_parameters_extension);
    }
    // The extension view above showed its own stop. The "..." node marks the end, and the
    // additional flags, never read, are left out.
    if (cut != TCut::None) {
      out.Node("...");
      return true;
    }
    out.Flag("additional_extension2_flag", r.additional_extension2_flag);
    // Only the last data flag read is shown, as the record keeps no more.
    if (r.additional_extension2_flag != 0)
      out.Flag("additional_extension2_data_flag", r.additional_extension2_data_flag);
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_subset_seq_parameter_set_rbsp call...");
    return false;
  }
}

}  // namespace velarin
