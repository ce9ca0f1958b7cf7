/*
 * Parses the MVC VUI extension, a list of operation points. Each point has target view ids,
 * optional timing, NAL and VCL HRD flags with their parameters, and low-delay and pic_struct
 * flags. All points share one NAL and one VCL Thrd_parameters, so each HRD read overwrites the
 * previous one and the record keeps the last. Each point is read into a local TOperationPoint and
 * copied into the record arrays only when its index fits. A cut HRD stops the parse with false,
 * and the tree view uses LastWithFlag to end its output at that same point. Clear runs before each
 * parse and bounds its zeroing by the counts the previous parse left.
 */
#include "syntax/mvc_vui_parameters_extension.h"

#include <algorithm>
#include <cstring>

#include "log.h"
#include "syntax/extension_support.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {

// Width of the name column for this structure's elements.
constexpr int kWidth = 38;
constexpr uint32_t kShownOperationPoints = 16;
constexpr uint32_t kShownViews = 4;

// One operation point as read; copied into the record when it fits.
struct TOperationPoint {
  // Value-initialised for each point, so fields the stream skips, such as timing when its flag is
  // 0 or anything after a cut, are copied into the record as 0.
  uint32_t temporal_id, num_target_output_views_minus1, timing_info_present_flag, num_units_in_tick, time_scale,
      fixed_frame_rate_flag, nal_hrd_flag, vcl_hrd_flag, low_delay_hrd_flag, pic_struct_present_flag;
};

// Where the parse stopped in a cut HRD: the last operation point with that flag.
int64_t LastWithFlag(const uint32_t* Flags, uint32_t Count) {
  // Scans backwards so that the highest stored index with the flag set wins; since the HRD records
  // are shared, that is the point whose parse left the record cut.
  for (int64_t i = static_cast<int64_t>(Count) - 1; i >= 0; --i)
    if (Flags[i] != 0) return i;
  // -1 matches no loop index, so no early stop happens.
  return -1;
}

}  // namespace

// The counts are read before they are zeroed: the view-id rows are cleared first, using the old
// counts, and the counts after that. For example, 3 operation points with 2 views each clear 6
// view ids instead of the whole 2D array. The counts therefore have to describe what was stored,
// as after a previous parse or on a zeroed record.
void Clear_mvc_vui_parameters_extension(Tmvc_vui_parameters_extension& Record) {
  const uint32_t ops =
      static_cast<uint32_t>(std::min<uint64_t>(uint64_t{Record.vui_mvc_num_ops_minus1} + 1, kMaxMvcVuiOperationPoints));
  for (uint32_t i = 0; i < ops; ++i) {
    const uint64_t views =
        std::min<uint64_t>(uint64_t{Record.vui_mvc_num_target_output_views_minus1[i]} + 1, kMaxMvcVuiTargetViews);
    std::memset(Record.vui_mvc_view_id[i], 0, sizeof(uint32_t) * views);
  }
  // The rest is small enough to clear whole.
  Record.vui_mvc_num_ops_minus1 = 0;
  std::memset(Record.vui_mvc_temporal_id, 0, sizeof(Record.vui_mvc_temporal_id));
  std::memset(Record.vui_mvc_num_target_output_views_minus1, 0, sizeof(Record.vui_mvc_num_target_output_views_minus1));
  std::memset(Record.vui_mvc_timing_info_present_flag, 0, sizeof(Record.vui_mvc_timing_info_present_flag));
  std::memset(Record.vui_mvc_num_units_in_tick, 0, sizeof(Record.vui_mvc_num_units_in_tick));
  std::memset(Record.vui_mvc_time_scale, 0, sizeof(Record.vui_mvc_time_scale));
  std::memset(Record.vui_mvc_fixed_frame_rate_flag, 0, sizeof(Record.vui_mvc_fixed_frame_rate_flag));
  std::memset(Record.vui_mvc_nal_hrd_parameters_present_flag, 0,
              sizeof(Record.vui_mvc_nal_hrd_parameters_present_flag));
  // Resetting the shared HRD records keeps a cut from an earlier message from being reported for
  // this one.
  Record.hrd_parameters_nal = {};
  std::memset(Record.vui_mvc_vcl_hrd_parameters_present_flag, 0,
              sizeof(Record.vui_mvc_vcl_hrd_parameters_present_flag));
  Record.hrd_parameters_vcl = {};
  std::memset(Record.vui_mvc_low_delay_hrd_flag, 0, sizeof(Record.vui_mvc_low_delay_hrd_flag));
  std::memset(Record.vui_mvc_pic_struct_present_flag, 0, sizeof(Record.vui_mvc_pic_struct_present_flag));
}

bool Parse_mvc_vui_parameters_extension(TBitStream4& Reader, Tmvc_vui_parameters_extension& Record) {
  try {
    // The parse must come after the clear, because the clear relies on the counts from the
    // previous parse.
    Clear_mvc_vui_parameters_extension(Record);
    TOverflowLog overflow("Parse_mvc_vui_parameters_extension");
    TBitStream4& R = Reader;
    Record.vui_mvc_num_ops_minus1 = R.Read_ue();
    const uint64_t ops = uint64_t{Record.vui_mvc_num_ops_minus1} + 1;
    // Check only logs; points beyond the arrays are still parsed so that the stream position stays
    // correct.
    overflow.Check(ops, kMaxMvcVuiOperationPoints, "vui_mvc_num_ops_minus1");
    for (uint64_t i = 0; i < ops; ++i) {
      if (StopDiscarding(R, i, kMaxMvcVuiOperationPoints)) break;
      // For points past the arrays, every field is read but none is stored.
      const bool keep = i < kMaxMvcVuiOperationPoints;
      TOperationPoint op{};
      op.temporal_id = R.Read3BitsDW();
      op.num_target_output_views_minus1 = R.Read_ue();
      overflow.Check(uint64_t{op.num_target_output_views_minus1} + 1, kMaxMvcVuiTargetViews,
                     "vui_mvc_num_target_output_views_minus1");
      for (uint64_t j = 0; j <= op.num_target_output_views_minus1; ++j) {
        if (StopDiscarding(R, j, kMaxMvcVuiTargetViews)) break;
        const uint32_t id = R.Read_ue();
        // View ids are stored only when both the point and the view index fit.
        if (keep && j < kMaxMvcVuiTargetViews) Record.vui_mvc_view_id[i][j] = id;
      }
      op.timing_info_present_flag = R.Read1BitDW();
      if (op.timing_info_present_flag != 0) {
        op.num_units_in_tick = R.Read32BitsDW();
        op.time_scale = R.Read32BitsDW();
        op.fixed_frame_rate_flag = R.Read1BitDW();
      }
      op.nal_hrd_flag = R.Read1BitDW();
      bool complete = true;
      // False means the HRD was cut, so the VCL flag and the flags after it are not read for this
      // point.
      if (op.nal_hrd_flag != 0) complete = Parse_hrd_parameters(R, Record.hrd_parameters_nal);
      if (complete) {
        op.vcl_hrd_flag = R.Read1BitDW();
        if (op.vcl_hrd_flag != 0) complete = Parse_hrd_parameters(R, Record.hrd_parameters_vcl);
      }
      if (complete) {
        // low_delay_hrd_flag is present only when at least one HRD is; otherwise it stays 0 from
        // op{}.
        if (op.nal_hrd_flag != 0 || op.vcl_hrd_flag != 0) op.low_delay_hrd_flag = R.Read1BitDW();
        op.pic_struct_present_flag = R.Read1BitDW();
      }
      // The point is stored even when incomplete, so the tree view sees the HRD flags of the point
      // where the parse ended.
      if (keep) {
        Record.vui_mvc_temporal_id[i] = op.temporal_id;
        Record.vui_mvc_num_target_output_views_minus1[i] = op.num_target_output_views_minus1;
        Record.vui_mvc_timing_info_present_flag[i] = op.timing_info_present_flag;
        Record.vui_mvc_num_units_in_tick[i] = op.num_units_in_tick;
        Record.vui_mvc_time_scale[i] = op.time_scale;
        Record.vui_mvc_fixed_frame_rate_flag[i] = op.fixed_frame_rate_flag;
        Record.vui_mvc_nal_hrd_parameters_present_flag[i] = op.nal_hrd_flag;
        Record.vui_mvc_vcl_hrd_parameters_present_flag[i] = op.vcl_hrd_flag;
        Record.vui_mvc_low_delay_hrd_flag[i] = op.low_delay_hrd_flag;
        Record.vui_mvc_pic_struct_present_flag[i] = op.pic_struct_present_flag;
      }
      // Stops at the cut point; later points remain cleared.
      if (!complete) return false;
    }
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_mvc_vui_parameters_extension call...");
    return false;
  }
}

// The record counts as cut when either shared HRD record was cut.
bool IsCut_mvc_vui_parameters_extension(const Tmvc_vui_parameters_extension& Record) {
  return IsCut_hrd_parameters(Record.hrd_parameters_nal) || IsCut_hrd_parameters(Record.hrd_parameters_vcl);
}

bool Update_TreeView_mvc_vui_parameters_extension(TSyntaxTree& Tree, TNodeId Parent,
                                                  const Tmvc_vui_parameters_extension& Record) {
  try {
    const Tmvc_vui_parameters_extension& r = Record;
    // All elements go under a new "mvc_vui_parameters_extension( )" node added beneath Parent.
    TTreeWriter out(Tree, Tree.AddChild(Parent, "mvc_vui_parameters_extension( )"), kWidth);
    out.Element("vui_mvc_num_ops_minus1", r.vui_mvc_num_ops_minus1, kVariableBits);
    const uint64_t ops = uint64_t{r.vui_mvc_num_ops_minus1} + 1;
    // Only stored points can be searched for the cut, so the search is bounded by the array size.
    const uint32_t stored = static_cast<uint32_t>(std::min<uint64_t>(ops, kMaxMvcVuiOperationPoints));
    // A cut HRD is the last one of its kind that the parse met; it ended there.
    const int64_t nalCutAt = IsCut_hrd_parameters(r.hrd_parameters_nal)
                                 ? LastWithFlag(r.vui_mvc_nal_hrd_parameters_present_flag, stored)
                                 : -1;
    const int64_t vclCutAt = IsCut_hrd_parameters(r.hrd_parameters_vcl)
                                 ? LastWithFlag(r.vui_mvc_vcl_hrd_parameters_present_flag, stored)
                                 : -1;
    // At most 16 operation points are written, whatever the count.
    const uint32_t shown = static_cast<uint32_t>(std::min<uint64_t>(ops, kShownOperationPoints));
    for (uint32_t i = 0; i < shown; ++i) {
      out.Element(IndexedName("vui_mvc_temporal_id", i), r.vui_mvc_temporal_id[i], 3);
      const TNodeId viewsNode = out.Element(IndexedName("vui_mvc_num_target_output_views_minus1", i),
                                            r.vui_mvc_num_target_output_views_minus1[i], kVariableBits);
      TTreeWriter views = out.Under(viewsNode);
      // Each point's view ids are listed under its count node, with a cap of 4.
      ShowCut(views, uint64_t{r.vui_mvc_num_target_output_views_minus1[i]} + 1, kShownViews, [&](uint32_t j) {
        views.Element(IndexedName(IndexedName("vui_mvc_view_id", i), j), r.vui_mvc_view_id[i][j], kVariableBits);
      });
      out.Flag(IndexedName("vui_mvc_timing_info_present_flag", i), r.vui_mvc_timing_info_present_flag[i]);
      if (r.vui_mvc_timing_info_present_flag[i] != 0) {
        out.Element(IndexedName("vui_mvc_num_units_in_tick", i), r.vui_mvc_num_units_in_tick[i], 32);
        out.Element(IndexedName("vui_mvc_time_scale", i), r.vui_mvc_time_scale[i], 32);
        out.Flag(IndexedName("vui_mvc_fixed_frame_rate_flag", i), r.vui_mvc_fixed_frame_rate_flag[i]);
      }
      out.Flag(IndexedName("vui_mvc_nal_hrd_parameters_present_flag", i), r.vui_mvc_nal_hrd_parameters_present_flag[i]);
      if (r.vui_mvc_nal_hrd_parameters_present_flag[i] != 0) {
        // Every point with the flag shows the same shared NAL record, meaning the last one parsed.
        Update_TreeView_hrd_parameters(Tree, out.Parent(), r.hrd_parameters_nal);
        // For example, with the NAL flag set at points 0 and 2 and a cut HRD, nalCutAt is 2:
        // points 0 and 1 are shown in full, and point 2 ends after its HRD, just as the parse did.
        if (nalCutAt == i) return true;
      }
      out.Flag(IndexedName("vui_mvc_vcl_hrd_parameters_present_flag", i), r.vui_mvc_vcl_hrd_parameters_present_flag[i]);
      if (r.vui_mvc_vcl_hrd_parameters_present_flag[i] != 0) {
        Update_TreeView_hrd_parameters(Tree, out.Parent(), r.hrd_parameters_vcl);
        // The tree still counts as built, so true is returned even though the output stops early.
        if (vclCutAt == i) return true;
      }
      if (r.vui_mvc_nal_hrd_parameters_present_flag[i] != 0 || r.vui_mvc_vcl_hrd_parameters_present_flag[i] != 0)
        out.Flag(IndexedName("vui_mvc_low_delay_hrd_flag", i), r.vui_mvc_low_delay_hrd_flag[i]);
      out.Flag(IndexedName("vui_mvc_pic_struct_present_flag", i), r.vui_mvc_pic_struct_present_flag[i]);
    }
    // "..." follows the 16th point when more exist.
    if (ops > kShownOperationPoints) out.Node("...");
    return true;
  } catch (...) {
    // Any exception raised while building the tree is logged and reported as false.
    Log("tsv: Error in Update_TreeView_mvc_vui_parameters_extension call...");
    return false;
  }
}

}  // namespace velarin
