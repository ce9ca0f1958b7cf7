/*
 * Reads the SVC VUI extension of the subset SPS, entry by entry, into parallel per-entry arrays,
 * and shows it as a tree. Each entry is first read into a local TEntry. It is copied into the
 * arrays only while its index is below kMaxSvcVuiEntries, so later entries are consumed but
 * dropped. Every entry that carries a NAL or VCL HRD parses into the same shared record of that
 * kind. When an HRD parse stops, the entry is still stored and Parse returns false. The view then
 * finds that entry again through the present flags and ends its listing there.
 */
#include "syntax/svc_vui_parameters_extension.h"

#include <algorithm>

#include "log.h"
#include "syntax/extension_support.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {

constexpr int kWidth = 42;
// The view lists at most this many entries, even though up to kMaxSvcVuiEntries are stored.
constexpr uint32_t kShownEntries = 16;

// Holds one entry while it is read, so entries past the arrays can still be consumed. Being
// value-initialised, any field the syntax skips stays 0.
struct TEntry {
  uint32_t dependency_id, quality_id, temporal_id, timing_info_present_flag, num_units_in_tick, time_scale,
      fixed_frame_rate_flag, nal_hrd_flag, vcl_hrd_flag, low_delay_hrd_flag, pic_struct_present_flag;
};

// Scans backwards and returns the highest index with a nonzero flag, or -1 when there is none or
// Count is 0. The signed index keeps Count 0 from wrapping. Example: flags {1,0,1,0} with Count 4
// give 2.
int64_t LastWithFlag(const uint32_t* Flags, uint32_t Count) {
  for (int64_t i = static_cast<int64_t>(Count) - 1; i >= 0; --i)
    if (Flags[i] != 0) return i;
  return -1;
}

}  // namespace

bool IsCut_svc_vui_parameters_extension(const Tsvc_vui_parameters_extension& Record) {
  return IsCut_hrd_parameters(Record.hrd_parameters_nal) || IsCut_hrd_parameters(Record.hrd_parameters_vcl);
}

bool Parse_svc_vui_parameters_extension(TBitStream4& Reader, Tsvc_vui_parameters_extension& Record) {
  try {
    // Zeroes all the arrays and both HRD records on every call, so stale entries from an earlier
    // parse never show.
    Record = {};
    TOverflowLog overflow("Parse_svc_vui_parameters_extension");
    TBitStream4& R = Reader;
    Record.vui_ext_num_entries_minus1 = R.Read_ue();
    // Widened to 64 bits so a minus1 of 4294967295 gives 4294967296 entries rather than wrapping
    // to 0.
    const uint64_t entries = uint64_t{Record.vui_ext_num_entries_minus1} + 1;
    overflow.Check(entries, kMaxSvcVuiEntries, "vui_ext_num_entries_minus1");
    for (uint64_t i = 0; i < entries; ++i) {
      // A true result ends the loop, and the parse reports success with the entries read so far.
      if (StopDiscarding(R, i, kMaxSvcVuiEntries)) break;
      TEntry e{};
      e.dependency_id = R.Read3BitsDW();
      e.quality_id = R.Read4BitsDW();
      e.temporal_id = R.Read3BitsDW();
      e.timing_info_present_flag = R.Read1BitDW();
      if (e.timing_info_present_flag != 0) {
        e.num_units_in_tick = R.Read32BitsDW();
        e.time_scale = R.Read32BitsDW();
        e.fixed_frame_rate_flag = R.Read1BitDW();
      }
      e.nal_hrd_flag = R.Read1BitDW();
      // Once an HRD is cut, the remaining fields of the entry are not read and stay 0 from e{}.
      bool complete = true;
      if (e.nal_hrd_flag != 0) complete = Parse_hrd_parameters(R, Record.hrd_parameters_nal);
      if (complete) {
        e.vcl_hrd_flag = R.Read1BitDW();
        if (e.vcl_hrd_flag != 0) complete = Parse_hrd_parameters(R, Record.hrd_parameters_vcl);
      }
      if (complete) {
        // low_delay_hrd_flag is present only when at least one HRD was signalled for the entry.
        if (e.nal_hrd_flag != 0 || e.vcl_hrd_flag != 0) e.low_delay_hrd_flag = R.Read1BitDW();
        e.pic_struct_present_flag = R.Read1BitDW();
      }
      // The entry is stored even when incomplete. Its set HRD flag is how the view later locates
      // the cut entry.
      if (i < kMaxSvcVuiEntries) {
        Record.vui_ext_dependency_id[i] = e.dependency_id;
        Record.vui_ext_quality_id[i] = e.quality_id;
        Record.vui_ext_temporal_id[i] = e.temporal_id;
        Record.vui_ext_timing_info_present_flag[i] = e.timing_info_present_flag;
        Record.vui_ext_num_units_in_tick[i] = e.num_units_in_tick;
        Record.vui_ext_time_scale[i] = e.time_scale;
        Record.vui_ext_fixed_frame_rate_flag[i] = e.fixed_frame_rate_flag;
        Record.vui_ext_nal_hrd_parameters_present_flag[i] = e.nal_hrd_flag;
        Record.vui_ext_vcl_hrd_parameters_present_flag[i] = e.vcl_hrd_flag;
        Record.vui_ext_low_delay_hrd_flag[i] = e.low_delay_hrd_flag;
        Record.vui_ext_pic_struct_present_flag[i] = e.pic_struct_present_flag;
      }
      // The parse stops at the entry whose HRD was cut, after storing it.
      if (!complete) return false;
    }
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_svc_vui_parameters_extension call...");
    return false;
  }
}

bool Update_TreeView_svc_vui_parameters_extension(TSyntaxTree& Tree, TNodeId Parent,
                                                  const Tsvc_vui_parameters_extension& Record) {
  try {
    const Tsvc_vui_parameters_extension& r = Record;
    TTreeWriter out(Tree, Tree.AddChild(Parent, "svc_vui_parameters_extension( )"), kWidth);
    out.Element("vui_ext_num_entries_minus1", r.vui_ext_num_entries_minus1, kVariableBits);
    const uint64_t entries = uint64_t{r.vui_ext_num_entries_minus1} + 1;
    // Only indices below this were written. Searching beyond it would read entries that were never
    // stored.
    const uint32_t stored = static_cast<uint32_t>(std::min<uint64_t>(entries, kMaxSvcVuiEntries));
    // A cut HRD is the last one of its kind that the parse met; it ended there.
    const int64_t nalCutAt = IsCut_hrd_parameters(r.hrd_parameters_nal)
                                 ? LastWithFlag(r.vui_ext_nal_hrd_parameters_present_flag, stored)
                                 : -1;
    const int64_t vclCutAt = IsCut_hrd_parameters(r.hrd_parameters_vcl)
                                 ? LastWithFlag(r.vui_ext_vcl_hrd_parameters_present_flag, stored)
                                 : -1;
    // This is never more than stored, so every index the loop uses lies inside the arrays.
    const uint32_t shown = static_cast<uint32_t>(std::min<uint64_t>(entries, kShownEntries));
    for (uint32_t i = 0; i < shown; ++i) {
      out.Element(IndexedName("vui_ext_dependency_id", i), r.vui_ext_dependency_id[i], 3);
      out.Element(IndexedName("vui_ext_quality_id", i), r.vui_ext_quality_id[i], 4);
      out.Element(IndexedName("vui_ext_temporal_id", i), r.vui_ext_temporal_id[i], 3);
      out.Flag(IndexedName("vui_ext_timing_info_present_flag", i), r.vui_ext_timing_info_present_flag[i]);
      if (r.vui_ext_timing_info_present_flag[i] != 0) {
        out.Element(IndexedName("vui_ext_num_units_in_tick", i), r.vui_ext_num_units_in_tick[i], 32);
        out.Element(IndexedName("vui_ext_time_scale", i), r.vui_ext_time_scale[i], 32);
        out.Flag(IndexedName("vui_ext_fixed_frame_rate_flag", i), r.vui_ext_fixed_frame_rate_flag[i]);
      }
      out.Flag(IndexedName("vui_ext_nal_hrd_parameters_present_flag", i), r.vui_ext_nal_hrd_parameters_present_flag[i]);
      if (r.vui_ext_nal_hrd_parameters_present_flag[i] != 0) {
        // Every entry with the flag shows the one shared record, which holds what the last HRD
        // parse of that kind wrote.
        Update_TreeView_hrd_parameters(Tree, out.Parent(), r.hrd_parameters_nal);
        // The cut entry was the last one parsed, so the listing ends here. A cut beyond the shown
        // entries is never reached, and the listing then ends with the "..." node alone.
        if (nalCutAt == i) return true;
      }
      out.Flag(IndexedName("vui_ext_vcl_hrd_parameters_present_flag", i), r.vui_ext_vcl_hrd_parameters_present_flag[i]);
      if (r.vui_ext_vcl_hrd_parameters_present_flag[i] != 0) {
        Update_TreeView_hrd_parameters(Tree, out.Parent(), r.hrd_parameters_vcl);
        if (vclCutAt == i) return true;
      }
      if (r.vui_ext_nal_hrd_parameters_present_flag[i] != 0 || r.vui_ext_vcl_hrd_parameters_present_flag[i] != 0)
        out.Flag(IndexedName("vui_ext_low_delay_hrd_flag", i), r.vui_ext_low_delay_hrd_flag[i]);
      out.Flag(IndexedName("vui_ext_pic_struct_present_flag", i), r.vui_ext_pic_struct_present_flag[i]);
    }
    // Marks entries that exist but are not listed.
    if (entries > kShownEntries) out.Node("...");
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_svc_vui_parameters_extension call...");
    return false;
  }
}

}  // namespace velarin
