/*
 * Reads and shows the scalability_info SEI: three flags, a counted array of layers with many
 * optional parts, an optional table of priority ids per dependency layer, and an optional
 * zero-terminated byte string. ReadLayer and ShowLayer hold the per-layer layout and must test the
 * same flags in the same order, or the tree would show fields that were never read. One
 * TOverflowLog is made per parse and passed to every count check. A layer or dependency-layer
 * count beyond its array ends the parse, and the tree stops at the same place with "..."; longer
 * inner lists are read instead, with only their first entries kept. The tree also limits itself to
 * kShownLayers layers and kShownEntries entries per list, which is a display limit only.
 */
#include "syntax/scalability_info.h"

#include <algorithm>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {

// Display limit for layers and dependency layers in the tree. The parse stores up to
// kMaxScalableLayers and kMaxPriorityDependencyLayers.
constexpr uint32_t kShownLayers = 8;
// Display limit per inner list: regions, dependent layers, parameter set ids and priority ids.
constexpr uint32_t kShownEntries = 4;

// Reads layer i (stored, i below the capacity).
void ReadLayer(TBitStream4& R, Tscalability_info& r, uint32_t i, TOverflowLog& Overflow) {
  // Fields are read strictly in stream order; moving or dropping one read shifts every later
  // field.
  r.layer_id[i] = R.Read_ue();
  r.priority_id[i] = R.Read6BitsDW();
  r.discardable_flag[i] = R.Read1BitDW();
  r.dependency_id[i] = R.Read3BitsDW();
  r.quality_id[i] = R.Read4BitsDW();
  r.temporal_id[i] = R.Read3BitsDW();
  r.sub_pic_layer_flag[i] = R.Read1BitDW();
  r.sub_region_layer_flag[i] = R.Read1BitDW();
  r.iroi_division_info_present_flag[i] = R.Read1BitDW();
  r.profile_level_info_present_flag[i] = R.Read1BitDW();
  r.bitrate_info_present_flag[i] = R.Read1BitDW();
  r.frm_rate_info_present_flag[i] = R.Read1BitDW();
  r.frm_size_info_present_flag[i] = R.Read1BitDW();
  r.layer_dependency_info_present_flag[i] = R.Read1BitDW();
  r.parameter_sets_info_present_flag[i] = R.Read1BitDW();
  r.bitstream_restriction_info_present_flag[i] = R.Read1BitDW();
  r.exact_inter_layer_pred_flag[i] = R.Read1BitDW();
  // Present only for a sub-picture layer or one with iroi division info; otherwise the slot is
  // left untouched.
  if (r.sub_pic_layer_flag[i] != 0 || r.iroi_division_info_present_flag[i] != 0)
    r.exact_sample_value_match_flag[i] = R.Read1BitDW();
  r.layer_conversion_flag[i] = R.Read1BitDW();
  r.layer_output_flag[i] = R.Read1BitDW();
  // Profile and level come as one 24-bit value.
  if (r.profile_level_info_present_flag[i] != 0) r.layer_profile_level_idc[i] = R.ReadBitsDW(24);
  if (r.bitrate_info_present_flag[i] != 0) {
    r.avg_bitrate[i] = R.Read16BitsDW();
    r.max_bitrate_layer[i] = R.Read16BitsDW();
    r.max_bitrate_layer_representation[i] = R.Read16BitsDW();
    r.max_bitrate_calc_window[i] = R.Read16BitsDW();
  }
  if (r.frm_rate_info_present_flag[i] != 0) {
    r.constant_frm_rate_idc[i] = R.Read2BitsDW();
    r.avg_frm_rate[i] = R.Read16BitsDW();
  }
  // Frame size also follows when iroi division info is present, even if frm_size_info_present_flag
  // is 0.
  if (r.frm_size_info_present_flag[i] != 0 || r.iroi_division_info_present_flag[i] != 0) {
    r.frm_width_in_mbs_minus1[i] = R.Read_ue();
    r.frm_height_in_mbs_minus1[i] = R.Read_ue();
  }
  if (r.sub_region_layer_flag[i] != 0) {
    r.base_region_layer_id[i] = R.Read_ue();
    r.dynamic_rect_flag[i] = R.Read1BitDW();
    // A fixed rectangle is given by four 16-bit values; a dynamic one carries none.
    if (r.dynamic_rect_flag[i] == 0) {
      r.horizontal_offset[i] = R.Read16BitsDW();
      r.vertical_offset[i] = R.Read16BitsDW();
      r.region_width[i] = R.Read16BitsDW();
      r.region_height[i] = R.Read16BitsDW();
    }
  }
  if (r.sub_pic_layer_flag[i] != 0) r.roi_id[i] = R.Read_ue();
  if (r.iroi_division_info_present_flag[i] != 0) {
    r.iroi_grid_flag[i] = R.Read1BitDW();
    if (r.iroi_grid_flag[i] != 0) {
      r.grid_width_in_mbs_minus1[i] = R.Read_ue();
      r.grid_height_in_mbs_minus1[i] = R.Read_ue();
    } else {
      r.num_rois_minus1[i] = R.Read_ue();
      // Regions from 1024 on are read and dropped.
      for (uint64_t j = 0; j <= r.num_rois_minus1[i]; ++j) {
        // When StopDiscarding returns true, the loop ends before reading region j.
        if (StopDiscarding(R, j, kMaxRoisPerLayer)) break;
        // All three ue values are read for every region, kept or not, so the reader stays aligned;
        // only the store below is guarded.
        const uint32_t first = R.Read_ue(), width = R.Read_ue(), height = R.Read_ue();
        if (j < kMaxRoisPerLayer) {
          r.first_mb_in_roi[i][j] = first;
          r.roi_width_in_mbs_minus1[i][j] = width;
          r.roi_height_in_mbs_minus1[i][j] = height;
        }
      }
    }
  }
  // Either a dependent-layer list or a source layer delta follows, never both; ShowLayer makes the
  // same choice.
  if (r.layer_dependency_info_present_flag[i] != 0) {
    r.num_directly_dependent_layers[i] = R.Read_ue();
    // This count is not minus1 coded, so it goes to ReadUeList as read, and 0 means an empty list.
    ReadUeList(R, r.num_directly_dependent_layers[i], r.directly_dependent_layer_id_delta_minus1[i], Overflow,
               "num_directly_dependent_layers");
  } else {
    r.layer_dependency_info_src_layer_id_delta[i] = R.Read_ue();
  }
  if (r.parameter_sets_info_present_flag[i] != 0) {
    r.num_seq_parameter_sets[i] = R.Read_ue();
    ReadUeList(R, r.num_seq_parameter_sets[i], r.seq_parameter_set_id_delta[i], Overflow, "num_seq_parameter_sets");
    r.num_subset_seq_parameter_sets[i] = R.Read_ue();
    ReadUeList(R, r.num_subset_seq_parameter_sets[i], r.subset_seq_parameter_set_id_delta[i], Overflow,
               "num_subset_seq_parameter_sets");
    r.num_pic_parameter_sets_minus1[i] = R.Read_ue();
    // The pic parameter set count is minus1 coded, so 1 is added after widening: 4294967295
    // becomes 4294967296 instead of wrapping to 0.
    ReadUeList(R, uint64_t{r.num_pic_parameter_sets_minus1[i]} + 1, r.pic_parameter_set_id_delta[i], Overflow,
               "num_pic_parameter_sets_minus1");
  } else {
    r.parameter_sets_info_src_layer_id_delta[i] = R.Read_ue();
  }
  if (r.bitstream_restriction_info_present_flag[i] != 0) {
    r.motion_vectors_over_pic_boundaries_flag[i] = R.Read1BitDW();
    r.max_bytes_per_pic_denom[i] = R.Read_ue();
    r.max_bits_per_mb_denom[i] = R.Read_ue();
    r.log2_max_mv_length_horizontal[i] = R.Read_ue();
    r.log2_max_mv_length_vertical[i] = R.Read_ue();
    r.max_num_reorder_frames[i] = R.Read_ue();
    r.max_dec_frame_buffering[i] = R.Read_ue();
  }
  // Two rewriting entries follow, each with its own flag guarding a 24-bit and two 16-bit values.
  if (r.layer_conversion_flag[i] != 0) {
    r.conversion_type_idc[i] = R.Read_ue();
    for (int j = 0; j < 2; ++j) {
      r.rewriting_info_flag[i][j] = R.Read1BitDW();
      if (r.rewriting_info_flag[i][j] != 0) {
        r.rewriting_profile_level_idc[i][j] = R.ReadBitsDW(24);
        r.rewriting_avg_bitrate[i][j] = R.Read16BitsDW();
        r.rewriting_max_bitrate[i][j] = R.Read16BitsDW();
      }
    }
  }
}

// Adds layer i's fields under L. name and name2 add i, and j where there is one, to each field
// name.
void ShowLayer(TTreeWriter& L, const Tscalability_info& r, uint32_t i) {
  const auto name = [&](const char* base) { return IndexedName(base, i); };
  const auto name2 = [&](const char* base, uint32_t j) { return IndexedName(IndexedName(base, i), j); };
  L.Element(name("layer_id"), r.layer_id[i], kVariableBits);
  L.Element(name("priority_id"), r.priority_id[i], 6);
  L.Flag(name("discardable_flag"), r.discardable_flag[i]);
  L.Element(name("dependency_id"), r.dependency_id[i], 3);
  L.Element(name("quality_id"), r.quality_id[i], 4);
  L.Element(name("temporal_id"), r.temporal_id[i], 3);
  L.Flag(name("sub_pic_layer_flag"), r.sub_pic_layer_flag[i]);
  L.Flag(name("sub_region_layer_flag"), r.sub_region_layer_flag[i]);
  L.Flag(name("iroi_division_info_present_flag"), r.iroi_division_info_present_flag[i]);
  L.Flag(name("profile_level_info_present_flag"), r.profile_level_info_present_flag[i]);
  L.Flag(name("bitrate_info_present_flag"), r.bitrate_info_present_flag[i]);
  L.Flag(name("frm_rate_info_present_flag"), r.frm_rate_info_present_flag[i]);
  L.Flag(name("frm_size_info_present_flag"), r.frm_size_info_present_flag[i]);
  L.Flag(name("layer_dependency_info_present_flag"), r.layer_dependency_info_present_flag[i]);
  L.Flag(name("parameter_sets_info_present_flag"), r.parameter_sets_info_present_flag[i]);
  L.Flag(name("bitstream_restriction_info_present_flag"), r.bitstream_restriction_info_present_flag[i]);
  L.Flag(name("exact_inter_layer_pred_flag"), r.exact_inter_layer_pred_flag[i]);
  if (r.sub_pic_layer_flag[i] != 0 || r.iroi_division_info_present_flag[i] != 0)
    L.Flag(name("exact_sample_value_match_flag"), r.exact_sample_value_match_flag[i]);
  L.Flag(name("layer_conversion_flag"), r.layer_conversion_flag[i]);
  L.Flag(name("layer_output_flag"), r.layer_output_flag[i]);
  if (r.profile_level_info_present_flag[i] != 0)
    L.Element(name("layer_profile_level_idc"), r.layer_profile_level_idc[i], 24);
  if (r.bitrate_info_present_flag[i] != 0) {
    L.Element(name("avg_bitrate"), r.avg_bitrate[i], 16);
    L.Element(name("max_bitrate_layer"), r.max_bitrate_layer[i], 16);
    L.Element(name("max_bitrate_layer_representation"), r.max_bitrate_layer_representation[i], 16);
    L.Element(name("max_bitrate_calc_window"), r.max_bitrate_calc_window[i], 16);
  }
  if (r.frm_rate_info_present_flag[i] != 0) {
    L.Element(name("constant_frm_rate_idc"), r.constant_frm_rate_idc[i], 2);
    L.Element(name("avg_frm_rate"), r.avg_frm_rate[i], 16);
  }
  if (r.frm_size_info_present_flag[i] != 0 || r.iroi_division_info_present_flag[i] != 0) {
    L.Element(name("frm_width_in_mbs_minus1"), r.frm_width_in_mbs_minus1[i], kVariableBits);
    L.Element(name("frm_height_in_mbs_minus1"), r.frm_height_in_mbs_minus1[i], kVariableBits);
  }
  if (r.sub_region_layer_flag[i] != 0) {
    L.Element(name("base_region_layer_id"), r.base_region_layer_id[i], kVariableBits);
    L.Flag(name("dynamic_rect_flag"), r.dynamic_rect_flag[i]);
    if (r.dynamic_rect_flag[i] == 0) {
      L.Element(name("horizontal_offset"), r.horizontal_offset[i], 16);
      L.Element(name("vertical_offset"), r.vertical_offset[i], 16);
      L.Element(name("region_width"), r.region_width[i], 16);
      L.Element(name("region_height"), r.region_height[i], 16);
    }
  }
  if (r.sub_pic_layer_flag[i] != 0) L.Element(name("roi_id"), r.roi_id[i], kVariableBits);
  if (r.iroi_division_info_present_flag[i] != 0) {
    L.Flag(name("iroi_grid_flag"), r.iroi_grid_flag[i]);
    if (r.iroi_grid_flag[i] != 0) {
      L.Element(name("grid_width_in_mbs_minus1"), r.grid_width_in_mbs_minus1[i], kVariableBits);
      L.Element(name("grid_height_in_mbs_minus1"), r.grid_height_in_mbs_minus1[i], kVariableBits);
    } else {
      L.Element(name("num_rois_minus1"), r.num_rois_minus1[i], kVariableBits);
      // The region count is widened before adding 1, as in ReadLayer. ShowCut gets kShownEntries
      // as its display limit.
      ShowCut(L, uint64_t{r.num_rois_minus1[i]} + 1, kShownEntries, [&](uint32_t j) {
        L.Element(name2("first_mb_in_roi", j), r.first_mb_in_roi[i][j], kVariableBits);
        L.Element(name2("roi_width_in_mbs_minus1", j), r.roi_width_in_mbs_minus1[i][j], kVariableBits);
        L.Element(name2("roi_height_in_mbs_minus1", j), r.roi_height_in_mbs_minus1[i][j], kVariableBits);
      });
    }
  }
  if (r.layer_dependency_info_present_flag[i] != 0) {
    L.Element(name("num_directly_dependent_layers"), r.num_directly_dependent_layers[i], kVariableBits);
    // Not minus1 coded, so the count goes to ShowCut unchanged.
    ShowCut(L, r.num_directly_dependent_layers[i], kShownEntries, [&](uint32_t j) {
      L.Element(name2("directly_dependent_layer_id_delta_minus1", j), r.directly_dependent_layer_id_delta_minus1[i][j],
                kVariableBits);
    });
  } else {
    L.Element(name("layer_dependency_info_src_layer_id_delta"), r.layer_dependency_info_src_layer_id_delta[i],
              kVariableBits);
  }
  if (r.parameter_sets_info_present_flag[i] != 0) {
    L.Element(name("num_seq_parameter_sets"), r.num_seq_parameter_sets[i], kVariableBits);
    ShowCut(L, r.num_seq_parameter_sets[i], kShownEntries, [&](uint32_t j) {
      L.Element(name2("seq_parameter_set_id_delta", j), r.seq_parameter_set_id_delta[i][j], kVariableBits);
    });
    L.Element(name("num_subset_seq_parameter_sets"), r.num_subset_seq_parameter_sets[i], kVariableBits);
    ShowCut(L, r.num_subset_seq_parameter_sets[i], kShownEntries, [&](uint32_t j) {
      L.Element(name2("subset_seq_parameter_set_id_delta", j), r.subset_seq_parameter_set_id_delta[i][j],
                kVariableBits);
    });
    L.Element(name("num_pic_parameter_sets_minus1"), r.num_pic_parameter_sets_minus1[i], kVariableBits);
    ShowCut(L, uint64_t{r.num_pic_parameter_sets_minus1[i]} + 1, kShownEntries, [&](uint32_t j) {
      L.Element(name2("pic_parameter_set_id_delta", j), r.pic_parameter_set_id_delta[i][j], kVariableBits);
    });
  } else {
    L.Element(name("parameter_sets_info_src_layer_id_delta"), r.parameter_sets_info_src_layer_id_delta[i],
              kVariableBits);
  }
  if (r.bitstream_restriction_info_present_flag[i] != 0) {
    L.Flag(name("motion_vectors_over_pic_boundaries_flag"), r.motion_vectors_over_pic_boundaries_flag[i]);
    L.Element(name("max_bytes_per_pic_denom"), r.max_bytes_per_pic_denom[i], kVariableBits);
    L.Element(name("max_bits_per_mb_denom"), r.max_bits_per_mb_denom[i], kVariableBits);
    L.Element(name("log2_max_mv_length_horizontal"), r.log2_max_mv_length_horizontal[i], kVariableBits);
    L.Element(name("log2_max_mv_length_vertical"), r.log2_max_mv_length_vertical[i], kVariableBits);
    L.Element(name("max_num_reorder_frames"), r.max_num_reorder_frames[i], kVariableBits);
    L.Element(name("max_dec_frame_buffering"), r.max_dec_frame_buffering[i], kVariableBits);
  }
  if (r.layer_conversion_flag[i] != 0) {
    L.Element(name("conversion_type_idc"), r.conversion_type_idc[i], kVariableBits);
    for (uint32_t j = 0; j < 2; ++j) {
      L.Element(name2("rewriting_info_flag", j), r.rewriting_info_flag[i][j], 1);
      if (r.rewriting_info_flag[i][j] != 0) {
        L.Element(name2("rewriting_profile_level_idc", j), r.rewriting_profile_level_idc[i][j], 24);
        L.Element(name2("rewriting_avg_bitrate", j), r.rewriting_avg_bitrate[i][j], 16);
        L.Element(name2("rewriting_max_bitrate", j), r.rewriting_max_bitrate[i][j], 16);
      }
    }
  }
}

}  // namespace

// Returns with no status. When a layer or dependency-layer count is too large, it returns early
// and leaves the later parts unread.
void Parse_scalability_info(TBitStream4& Reader, Tscalability_info& Record) {
  TBitStream4& R = Reader;
  Tscalability_info& r = Record;
  TOverflowLog overflow = TOverflowLog::Sei("scalability_info");
  r.temporal_id_nesting_flag = R.Read1BitDW();
  r.priority_layer_info_present_flag = R.Read1BitDW();
  r.priority_id_setting_flag = R.Read1BitDW();
  r.num_layers_minus1 = R.Read_ue();
  // A true result from Check ends the parse, so ReadLayer only ever gets indices inside the
  // arrays.
  if (overflow.Check(uint64_t{r.num_layers_minus1} + 1, kMaxScalableLayers, "num_layers_minus1")) return;
  for (uint32_t i = 0; i <= r.num_layers_minus1; ++i) ReadLayer(R, r, i, overflow);
  if (r.priority_layer_info_present_flag != 0) {
    r.pr_num_dIds_minus1 = R.Read_ue();
    // Same rule for the dependency layers of the priority table; the byte string after it is then
    // not read either.
    if (overflow.Check(uint64_t{r.pr_num_dIds_minus1} + 1, kMaxPriorityDependencyLayers, "pr_num_dIds_minus1")) return;
    for (uint32_t i = 0; i <= r.pr_num_dIds_minus1; ++i) {
      r.pr_dependency_id[i] = R.Read3BitsDW();
      r.pr_num_minus1[i] = R.Read_ue();
      // Here the Check result is ignored: a long priority id list is still read, and only its
      // first kMaxPriorityIds entries are kept.
      overflow.Check(uint64_t{r.pr_num_minus1[i]} + 1, kMaxPriorityIds, "pr_num_minus1");
      for (uint64_t j = 0; j <= r.pr_num_minus1[i]; ++j) {
        // When StopDiscarding returns true, the loop ends before reading entry j.
        if (StopDiscarding(R, j, kMaxPriorityIds)) break;
        // All four fields are read for every entry so the reader stays aligned; only the stores
        // are guarded.
        const uint32_t id = R.Read_ue(), level = R.ReadBitsDW(24), avg = R.Read16BitsDW(), max = R.Read16BitsDW();
        if (j < kMaxPriorityIds) {
          r.pr_id[i][j] = id;
          r.pr_profile_level_idc[i][j] = level;
          r.pr_avg_bitrate[i][j] = avg;
          r.pr_max_bitrate[i][j] = max;
        }
      }
    }
  }
  if (r.priority_id_setting_flag != 0) {
    // Count holds the bytes stored, the ending zero byte included.
    r.Count = 0;
    // Reading stops after a zero byte, which is stored and counted: three bytes, the last zero,
    // leave Count at 3. With no zero within kMaxPriorityIdSettingUri bytes, the loop stops at
    // capacity and the rest stays unread.
    while (r.Count < kMaxPriorityIdSettingUri) {
      const uint32_t byte = R.Read8BitsDW();
      r.priority_id_setting_uri[r.Count++] = byte;
      if (byte == 0) break;
    }
  }
}

// Shows the record in parse order and stops wherever the parse stopped.
void Update_TreeView_scalability_info(TSyntaxTree& Tree, TNodeId Parent, const Tscalability_info& Record) {
  const Tscalability_info& r = Record;
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Flag("temporal_id_nesting_flag", r.temporal_id_nesting_flag);
  P.Flag("priority_layer_info_present_flag", r.priority_layer_info_present_flag);
  P.Flag("priority_id_setting_flag", r.priority_id_setting_flag);
  P.Element("num_layers_minus1", r.num_layers_minus1, kVariableBits);
  // 64 bits, so a num_layers_minus1 of 4294967295 gives 4294967296, not 0, and fails the capacity
  // test below.
  const uint64_t layers = uint64_t{r.num_layers_minus1} + 1;
  // A layer count beyond the arrays ended the parse there.
  if (layers > kMaxScalableLayers) {
    P.Node("...");
    return;
  }
  // For example, num_layers_minus1 = 9 gives 10 layers; if they fit the arrays, shown is 8, Layer
  // [0] to Layer [7] appear and "..." goes under Layer [7].
  const uint32_t shown = static_cast<uint32_t>(std::min<uint64_t>(layers, kShownLayers));
  for (uint32_t i = 0; i < shown; ++i) {
    TTreeWriter L = P.Under(P.Node("Layer [" + std::to_string(i) + "]"));
    ShowLayer(L, r, i);
    if (i + 1 == shown && layers > shown) L.Node("...");
  }
  if (r.priority_layer_info_present_flag != 0) {
    P.Element("pr_num_dIds_minus1", r.pr_num_dIds_minus1, kVariableBits);
    const uint64_t dIds = uint64_t{r.pr_num_dIds_minus1} + 1;
    // Mirrors the parse's return on too many dependency layers; the byte string is also skipped,
    // since the parse never read it.
    if (dIds > kMaxPriorityDependencyLayers) {
      P.Node("...");
      return;
    }
    const uint32_t shownDIds = static_cast<uint32_t>(std::min<uint64_t>(dIds, kShownLayers));
    for (uint32_t i = 0; i < shownDIds; ++i) {
      TTreeWriter D = P.Under(P.Node("Dependency Layer[" + std::to_string(i) + "]"));
      D.Element(IndexedName("pr_dependency_id", i), r.pr_dependency_id[i], 3);
      D.Element(IndexedName("pr_num_minus1", i), r.pr_num_minus1[i], kVariableBits);
      // pr_num_minus1 is widened before adding 1, as in the parse, and kShownEntries is the
      // display limit.
      ShowCut(D, uint64_t{r.pr_num_minus1[i]} + 1, kShownEntries, [&](uint32_t j) {
        const auto name = [&](const char* base) { return IndexedName(IndexedName(base, i), j); };
        D.Element(name("pr_id"), r.pr_id[i][j], kVariableBits);
        D.Element(name("pr_profile_level_idc"), r.pr_profile_level_idc[i][j], 24);
        D.Element(name("pr_avg_bitrate"), r.pr_avg_bitrate[i][j], 16);
        D.Element(name("pr_max_bitrate"), r.pr_max_bitrate[i][j], 16);
      });
      // The "..." for hidden dependency layers goes under the last one shown.
      if (i + 1 == shownDIds && dIds > shownDIds) D.Node("...");
    }
  }
  // Count includes the ending zero byte when one was read, so it appears as the last entry. The
  // kMaxPriorityIdSettingUri bound keeps the loop inside the array even if Count exceeds it.
  if (r.priority_id_setting_flag != 0)
    for (uint32_t i = 0; i < r.Count && i < kMaxPriorityIdSettingUri; ++i)
      P.Element(IndexedName("priority_id_setting_uri", i), r.priority_id_setting_uri[i], 8);
}

}  // namespace velarin
