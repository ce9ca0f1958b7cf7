#include "syntax/seq_parameter_set_mvc_extension.h"

#include <algorithm>
#include <cstring>

#include "log.h"
#include "syntax/extension_support.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {

constexpr int kWidth = 38;
constexpr uint32_t kShownViewIds = 16;
constexpr uint32_t kShownViews = 3;  // views 1 to 3 of the reference lists
constexpr uint32_t kShownRefs = 4;
constexpr uint32_t kShownLevels = 4;
constexpr uint32_t kShownOperations = 4;

uint32_t Stored(uint64_t Count, uint32_t Capacity) {
  return static_cast<uint32_t>(std::min<uint64_t>(Count, Capacity));
}

// One reference list of view i: the count, then its references.
void ReadRefs(TBitStream4& R, TOverflowLog& Overflow, uint32_t i, uint32_t* Count, uint32_t (*Refs)[kMaxMvcViewRefs],
              const char* Name) {
  const uint32_t count = R.Read_ue();
  if (i < kMaxMvcViews) Count[i] = count;
  Overflow.Check(count, kMaxMvcViewRefs, Name);
  for (uint64_t j = 0; j < count; ++j) {
    if (StopDiscarding(R, j, kMaxMvcViewRefs)) break;
    const uint32_t ref = R.Read_ue();
    if (i < kMaxMvcViews && j < kMaxMvcViewRefs) Refs[i][j] = ref;
  }
}

void ClearRefs(uint32_t* Count, uint32_t (*Refs)[kMaxMvcViewRefs], uint32_t Views) {
  for (uint32_t i = 0; i < Views; ++i) {
    std::memset(Refs[i], 0, sizeof(uint32_t) * Stored(Count[i], kMaxMvcViewRefs));
    Count[i] = 0;
  }
}

// Shows count node i with its first references as children.
void ShowRefs(TTreeWriter& Out, uint32_t i, const uint32_t* Count, const uint32_t (*Refs)[kMaxMvcViewRefs],
              const char* CountName, const char* RefName) {
  const TNodeId node = Out.Element(IndexedName(CountName, i), Count[i], kVariableBits);
  TTreeWriter refs = Out.Under(node);
  ShowCut(refs, Count[i], kShownRefs,
          [&](uint32_t j) { refs.Element(IndexedName(IndexedName(RefName, i), j), Refs[i][j], kVariableBits); });
}

}  // namespace

void Clear_seq_parameter_set_mvc_extension(Tseq_parameter_set_mvc_extension& Record) {
  const uint32_t views = Stored(uint64_t{Record.num_views_minus1} + 1, kMaxMvcViews);
  ClearRefs(Record.num_anchor_refs_l0, Record.anchor_ref_l0, views);
  ClearRefs(Record.num_anchor_refs_l1, Record.anchor_ref_l1, views);
  ClearRefs(Record.num_non_anchor_refs_l0, Record.non_anchor_ref_l0, views);
  ClearRefs(Record.num_non_anchor_refs_l1, Record.non_anchor_ref_l1, views);
  std::memset(Record.view_id, 0, sizeof(Record.view_id));
  const uint32_t levels = Stored(uint64_t{Record.num_level_values_signalled_minus1} + 1, kMaxMvcLevels);
  for (uint32_t i = 0; i < levels; ++i) {
    const size_t bytes =
        sizeof(uint32_t) * Stored(uint64_t{Record.num_applicable_ops_minus1[i]} + 1, kMaxMvcOperationPoints);
    std::memset(Record.applicable_op_temporal_id[i], 0, bytes);
    std::memset(Record.applicable_op_num_target_views_minus1[i], 0, bytes);
    std::memset(Record.applicable_op_num_views_minus1[i], 0, bytes);
  }
  std::memset(Record.level_idc, 0, sizeof(Record.level_idc));
  std::memset(Record.num_applicable_ops_minus1, 0, sizeof(Record.num_applicable_ops_minus1));
  Record.num_views_minus1 = 0;
  Record.num_level_values_signalled_minus1 = 0;
  Record.temporal_read = 0;
}

bool Parse_seq_parameter_set_mvc_extension(TBitStream4& Reader, Tseq_parameter_set_mvc_extension& Record) {
  try {
    Clear_seq_parameter_set_mvc_extension(Record);
    TOverflowLog overflow("Parse_seq_parameter_set_mvc_extension");
    TBitStream4& R = Reader;
    Record.num_views_minus1 = R.Read_ue();
    const uint64_t views = uint64_t{Record.num_views_minus1} + 1;
    overflow.Check(views, kMaxMvcViews, "num_views_minus1");
    for (uint64_t i = 0; i < views; ++i) {
      if (StopDiscarding(R, i, kMaxMvcViews)) break;
      const uint32_t id = R.Read_ue();
      if (i < kMaxMvcViews) Record.view_id[i] = id;
    }
    for (uint64_t i = 1; i < views; ++i) {
      if (StopDiscarding(R, i, kMaxMvcViews)) break;
      const uint32_t v = static_cast<uint32_t>(i);
      ReadRefs(R, overflow, v, Record.num_anchor_refs_l0, Record.anchor_ref_l0, "num_anchor_refs_l0");
      ReadRefs(R, overflow, v, Record.num_anchor_refs_l1, Record.anchor_ref_l1, "num_anchor_refs_l1");
    }
    for (uint64_t i = 1; i < views; ++i) {
      if (StopDiscarding(R, i, kMaxMvcViews)) break;
      const uint32_t v = static_cast<uint32_t>(i);
      ReadRefs(R, overflow, v, Record.num_non_anchor_refs_l0, Record.non_anchor_ref_l0, "num_non_anchor_refs_l0");
      ReadRefs(R, overflow, v, Record.num_non_anchor_refs_l1, Record.non_anchor_ref_l1, "num_non_anchor_refs_l1");
    }
    Record.num_level_values_signalled_minus1 = R.Read_ue();
    const uint64_t levels = uint64_t{Record.num_level_values_signalled_minus1} + 1;
    overflow.Check(levels, kMaxMvcLevels, "num_level_values_signalled_minus1");
    for (uint64_t i = 0; i < levels; ++i) {
      if (StopDiscarding(R, i, kMaxMvcLevels)) break;
      const bool keepLevel = i < kMaxMvcLevels;
      const uint32_t level = R.Read8BitsDW();
      const uint32_t ops = R.Read_ue();
      if (keepLevel) Record.level_idc[i] = level, Record.num_applicable_ops_minus1[i] = ops;
      overflow.Check(uint64_t{ops} + 1, kMaxMvcOperationPoints, "num_applicable_ops_minus1");
      for (uint64_t j = 0; j <= ops; ++j) {
        if (StopDiscarding(R, keepLevel ? j : kMaxMvcOperationPoints, kMaxMvcOperationPoints)) break;
        const uint32_t temporal_id = R.Read3BitsDW();
        const uint32_t targets = R.Read_ue();
        for (uint64_t k = 0; k <= targets; ++k) {
          if (R.EndOfStream()) break;
          Record.temporal_read = R.Read_ue();
        }
        const uint32_t num_views = R.Read_ue();
        if (keepLevel && j < kMaxMvcOperationPoints) {
          Record.applicable_op_temporal_id[i][j] = temporal_id;
          Record.applicable_op_num_target_views_minus1[i][j] = targets;
          Record.applicable_op_num_views_minus1[i][j] = num_views;
        }
      }
    }
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_seq_parameter_set_mvc_extension call...");
    return false;
  }
}

bool Update_TreeView_seq_parameter_set_mvc_extension(TSyntaxTree& Tree, TNodeId Parent,
                                                     const Tseq_parameter_set_mvc_extension& Record) {
  try {
    TTreeWriter out(Tree, Tree.AddChild(Parent, "seq_parameter_set_mvc_extension( )"), kWidth);
    const uint64_t views = uint64_t{Record.num_views_minus1} + 1;
    out.Element("num_views_minus1", Record.num_views_minus1, kVariableBits);
    TTreeWriter ids = out.Under(out.Node("view_id[ ]"));
    ShowCut(ids, views, kShownViewIds,
            [&](uint32_t i) { ids.Element(IndexedName("view_id", i), Record.view_id[i], kVariableBits); });
    // Views start at index 1 in the reference lists.
    const uint32_t shownViews = static_cast<uint32_t>(std::min<uint64_t>(Record.num_views_minus1, kShownViews));
    const bool viewsLeftOut = Record.num_views_minus1 > kShownViews;
    for (uint32_t i = 1; i <= shownViews; ++i) {
      ShowRefs(out, i, Record.num_anchor_refs_l0, Record.anchor_ref_l0, "num_anchor_refs_l0", "anchor_ref_l0");
      ShowRefs(out, i, Record.num_anchor_refs_l1, Record.anchor_ref_l1, "num_anchor_refs_l1", "anchor_ref_l1");
    }
    if (viewsLeftOut) out.Node("...");
    for (uint32_t i = 1; i <= shownViews; ++i) {
      ShowRefs(out, i, Record.num_non_anchor_refs_l0, Record.non_anchor_ref_l0, "num_non_anchor_refs_l0",
               "non_anchor_ref_l0");
      ShowRefs(out, i, Record.num_non_anchor_refs_l1, Record.non_anchor_ref_l1, "num_non_anchor_refs_l1",
               "non_anchor_ref_l1");
    }
    if (viewsLeftOut) out.Node("...");
    out.Element("num_level_values_signalled_minus1", Record.num_level_values_signalled_minus1, kVariableBits);
    ShowCut(out, uint64_t{Record.num_level_values_signalled_minus1} + 1, kShownLevels, [&](uint32_t i) {
      out.Element(IndexedName("level_idc", i), Record.level_idc[i], kVariableBits);
      const TNodeId opsNode =
          out.Element(IndexedName("num_applicable_ops_minus1", i), Record.num_applicable_ops_minus1[i], kVariableBits);
      TTreeWriter ops = out.Under(opsNode);
      ShowCut(ops, uint64_t{Record.num_applicable_ops_minus1[i]} + 1, kShownOperations, [&](uint32_t j) {
        const auto name = [&](const char* base) { return IndexedName(IndexedName(base, i), j); };
        ops.Element(name("applicable_op_temporal_id"), Record.applicable_op_temporal_id[i][j], kVariableBits);
        ops.Element(name("applicable_op_num_target_views_minus1"), Record.applicable_op_num_target_views_minus1[i][j],
                    kVariableBits);
        ops.Node(name("applicable_op_target_view_id") + "[ ]");
        ops.Element(name("applicable_op_num_views_minus1"), Record.applicable_op_num_views_minus1[i][j], kVariableBits);
      });
    });
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_seq_parameter_set_mvc_extension call...");
    return false;
  }
}

}  // namespace velarin
