#include "syntax/hrd_parameters.h"

#include <string>

#include "log.h"
#include "syntax/node_text.h"

namespace velarin {
namespace {
constexpr int kHrdWidth = 38;
}  // namespace

bool IsCut_hrd_parameters(const Thrd_parameters& Record) { return Record.cpb_cnt_minus1 >= kMaxCpbCount; }

uint64_t HrdBitRate(const Thrd_parameters& Record, uint32_t Index) {
  // Up to 2^32 * 2^21: exact in 64 bits.
  return (uint64_t{Record.bit_rate_value_minus1[Index]} + 1) << (6 + (Record.bit_rate_scale & 0xF));
}

uint64_t HrdCpbSize(const Thrd_parameters& Record, uint32_t Index) {
  return (uint64_t{Record.cpb_size_value_minus1[Index]} + 1) << (4 + (Record.cpb_size_scale & 0xF));
}

bool Parse_hrd_parameters(TBitStream4& Reader, Thrd_parameters& Record) {
  try {
    Record = {};
    Record.cpb_cnt_minus1 = Reader.Read_ue();
    if (IsCut_hrd_parameters(Record)) {
      Log("tsv: Error in Parse_hrd_parameters - cpb_cnt_minus1 out of range.");
      return false;
    }
    Record.bit_rate_scale = Reader.Read4BitsDW();
    Record.cpb_size_scale = Reader.Read4BitsDW();
    for (uint32_t i = 0; i <= Record.cpb_cnt_minus1; ++i) {
      Record.bit_rate_value_minus1[i] = Reader.Read_ue();
      Record.cpb_size_value_minus1[i] = Reader.Read_ue();
      Record.cbr_flag[i] = Reader.Read1BitDW();
    }
    Record.initial_cpb_removal_delay_length_minus1 = Reader.Read5BitsDW();
    Record.cpb_removal_delay_length_minus1 = Reader.Read5BitsDW();
    Record.dpb_output_delay_length_minus1 = Reader.Read5BitsDW();
    Record.time_offset_length = Reader.Read5BitsDW();
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_hrd_parameters call...");
    return false;
  }
}

bool Update_TreeView_hrd_parameters(TSyntaxTree& Tree, TNodeId Parent, const Thrd_parameters& Record) {
  try {
    TTreeWriter hrd(Tree, Tree.AddChild(Parent, "hrd_parameters( )"), kHrdWidth);
    hrd.Element("cpb_cnt_minus1", Record.cpb_cnt_minus1, kVariableBits);
    if (IsCut_hrd_parameters(Record)) {
      hrd.Node("...");
      return true;
    }
    hrd.Element("bit_rate_scale", Record.bit_rate_scale, 4);
    hrd.Element("cpb_size_scale", Record.cpb_size_scale, 4);
    for (uint32_t i = 0; i <= Record.cpb_cnt_minus1; ++i) {
      TTreeWriter cpb = hrd.Under(hrd.Node(IndexedName("cpb", i)));
      cpb.Meaning(IndexedName("bit_rate_value_minus1", i), Record.bit_rate_value_minus1[i],
                  std::to_string(HrdBitRate(Record, i)) + " bits/sec", kVariableBits);
      cpb.Meaning(IndexedName("cpb_size_value_minus1", i), Record.cpb_size_value_minus1[i],
                  std::to_string(HrdCpbSize(Record, i)) + " bits", kVariableBits);
      cpb.Flag(IndexedName("cbr_flag", i), Record.cbr_flag[i]);
    }
    hrd.Element("initial_cpb_removal_delay_length_minus1", Record.initial_cpb_removal_delay_length_minus1, 5);
    hrd.Element("cpb_removal_delay_length_minus1", Record.cpb_removal_delay_length_minus1, 5);
    hrd.Element("dpb_output_delay_length_minus1", Record.dpb_output_delay_length_minus1, 5);
    hrd.Element("time_offset_length", Record.time_offset_length, 5);
    return true;
  } catch (...) {
    Log("tsv: Error in Update_TreeView_hrd_parameters call...");
    return false;
  }
}

}  // namespace velarin
