/*
 * Reads and shows the picture-timing SEI, whose layout is driven by the active SPS. The CPB/DPB
 * delays are present only when a NAL or VCL HRD exists, while pic_struct and the clock timestamps
 * need the VUI with pic_struct_present_flag set. The delay widths come from the NAL HRD when it
 * exists, else the VCL HRD. The time_offset width prefers the VCL HRD and falls back to 24.
 * pic_struct selects through kNumClockTS how many timestamps follow, each gated by its own flag.
 * Parse writes only the fields it reads into the caller's record, and the presenter repeats every
 * decision with the same helpers.
 */
#include "syntax/pic_timing.h"

#include <algorithm>

#include "syntax/name_table.h"
#include "syntax/node_text.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {

// This table is indexed by pic_struct 0..8. Reserved values 9..15 fall outside it and yield 0
// timestamps through GetNumClockTS.
constexpr uint8_t kNumClockTS[] = {1, 1, 1, 2, 2, 3, 3, 2, 3};
// Guarantees that no pic_struct asks for more timestamps than the per-record arrays hold.
static_assert(std::ranges::max(kNumClockTS) <= kMaxClockTimestamps);

constexpr TNameRange kPicStructNames[] = {
    {0, 0, "Frame"},
    {1, 1, "Top field"},
    {2, 2, "Bottom field"},
    {3, 3, "Top field, bottom field"},
    {4, 4, "Bottom field, top field"},
    {5, 5, "Top field, bottom field, top field repeated"},
    {6, 6, "Bottom field, top field, bottom field repeated"},
    {7, 7, "Frame doubling"},
    {8, 8, "Frame tripling"},
    {9, 15, "Reserved"},
};

constexpr TNameRange kCtTypeNames[] = {
    {0, 0, "Progressive"},
    {1, 1, "Interlaced"},
    {2, 2, "Unknown"},
    {3, 3, "Reserved"},
};

// H.264 gives time_offset_length 24 when no HRD carries one.
constexpr int kDefaultTimeOffsetLength = 24;

bool CpbDpbDelaysPresent(const Tseq_parameter_set_rbsp& SPS) { return NalHrdPresent(SPS) || VclHrdPresent(SPS); }

// The delay lengths come from the NAL HRD when there is one.
const Thrd_parameters& DelayHrd(const Tseq_parameter_set_rbsp& SPS) {
  const Tvui_parameters& vui = SPS.seq_parameter_set_data.vui_parameters;
  return NalHrdPresent(SPS) ? vui.hrd_parameters_nal : vui.hrd_parameters_vcl;
}

// The order is the reverse of DelayHrd. With both HRDs present, the delays use NAL lengths but
// time_offset uses the VCL length.
int TimeOffsetLength(const Tseq_parameter_set_rbsp& SPS) {
  const Tvui_parameters& vui = SPS.seq_parameter_set_data.vui_parameters;
  if (VclHrdPresent(SPS)) return static_cast<int>(vui.hrd_parameters_vcl.time_offset_length);
  if (NalHrdPresent(SPS)) return static_cast<int>(vui.hrd_parameters_nal.time_offset_length);
  return kDefaultTimeOffsetLength;
}

// pic_struct_present_flag is consulted only when the VUI itself is flagged present.
bool PicStructPresent(const Tseq_parameter_set_rbsp& SPS) {
  const Tseq_parameter_set_data& data = SPS.seq_parameter_set_data;
  return data.vui_parameters_present_flag != 0 && data.vui_parameters.pic_struct_present_flag != 0;
}

// time_offset is a two's-complement number of Bits bits.
int32_t ReadSigned(TBitStream4& Reader, int Bits) {
  // Reads the raw bits and then sign-extends them. For example, with Bits 5 and raw 30 (11110),
  // sign is 16 and (30 ^ 16) - 16 = -2. A width outside 1..32 returns the raw value unchanged.
  const int64_t value = Reader.ReadUpTo32BitsDW(Bits);
  if (Bits <= 0 || Bits > 32) return static_cast<int32_t>(value);
  const int64_t sign = int64_t{1} << (Bits - 1);
  return static_cast<int32_t>((value ^ sign) - sign);
}

void ReadClockTimestamp(TBitStream4& Reader, int TimeOffsetBits, uint32_t i, Tpic_timing& R) {
  R.ct_type[i] = Reader.Read2BitsDW();
  R.nuit_field_based_flag[i] = Reader.Read1BitDW();
  R.counting_type[i] = Reader.Read5BitsDW();
  R.full_timestamp_flag[i] = Reader.Read1BitDW();
  R.discontinuity_flag[i] = Reader.Read1BitDW();
  R.cnt_dropped_flag[i] = Reader.Read1BitDW();
  R.n_frames[i] = Reader.Read8BitsDW();
  // A full timestamp carries all three values. Otherwise minutes can appear only after seconds,
  // and hours only after minutes, each behind its own flag.
  if (R.full_timestamp_flag[i]) {
    R.seconds_value[i] = Reader.Read6BitsDW();
    R.minutes_value[i] = Reader.Read6BitsDW();
    R.hours_value[i] = Reader.Read5BitsDW();
  } else {
    R.seconds_flag[i] = Reader.Read1BitDW();
    if (R.seconds_flag[i]) {
      R.seconds_value[i] = Reader.Read6BitsDW();
      R.minutes_flag[i] = Reader.Read1BitDW();
      if (R.minutes_flag[i]) {
        R.minutes_value[i] = Reader.Read6BitsDW();
        R.hours_flag[i] = Reader.Read1BitDW();
        if (R.hours_flag[i]) R.hours_value[i] = Reader.Read5BitsDW();
      }
    }
  }
  // A time_offset_length of 0 means the field is absent.
  if (TimeOffsetBits > 0) R.time_offset[i] = ReadSigned(Reader, TimeOffsetBits);
}

void ShowClockTimestamp(TTreeWriter& T, int TimeOffsetBits, uint32_t i, const Tpic_timing& R) {
  T.Meaning("ct_type", R.ct_type[i], GetCtTypeName(R.ct_type[i]), 2);
  T.Flag("nuit_field_based_flag", R.nuit_field_based_flag[i]);
  T.Element("counting_type", R.counting_type[i], 5);
  T.Flag("full_timestamp_flag", R.full_timestamp_flag[i]);
  T.Flag("discontinuity_flag", R.discontinuity_flag[i]);
  T.Flag("cnt_dropped_flag", R.cnt_dropped_flag[i]);
  T.Element("n_frames", R.n_frames[i], 8);
  if (R.full_timestamp_flag[i]) {
    T.Element("seconds_value", R.seconds_value[i], 6);
    T.Element("minutes_value", R.minutes_value[i], 6);
    T.Element("hours_value", R.hours_value[i], 5);
  } else {
    T.Flag("seconds_flag", R.seconds_flag[i]);
    if (R.seconds_flag[i]) {
      T.Element("seconds_value", R.seconds_value[i], 6);
      T.Flag("minutes_flag", R.minutes_flag[i]);
      if (R.minutes_flag[i]) {
        T.Element("minutes_value", R.minutes_value[i], 6);
        T.Flag("hours_flag", R.hours_flag[i]);
        if (R.hours_flag[i]) T.Element("hours_value", R.hours_value[i], 5);
      }
    }
  }
  // The same width gate as the parse, so the tree shows time_offset only when it was read.
  if (TimeOffsetBits > 0) T.Signed("time_offset", R.time_offset[i], kVariableBits);
}

}  // namespace

uint32_t GetNumClockTS(uint32_t pic_struct) {
  // The std::size bound keeps reserved pic_struct values from indexing past the table.
  return pic_struct < std::size(kNumClockTS) ? kNumClockTS[pic_struct] : 0;
}

const char* GetPicStructName(uint32_t pic_struct) { return LookupName(kPicStructNames, pic_struct, " "); }

const char* GetCtTypeName(uint32_t ct_type) { return LookupName(kCtTypeNames, ct_type, " "); }

void Parse_pic_timing(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS, Tpic_timing& Record) {
  if (CpbDpbDelaysPresent(SPS)) {
    const Thrd_parameters& hrd = DelayHrd(SPS);
    // Each width is the length_minus1 + 1. For example, cpb_removal_delay_length_minus1 23 reads
    // 24 bits.
    Record.cpb_removal_delay = Reader.ReadUpTo32BitsDW(static_cast<int>(hrd.cpb_removal_delay_length_minus1) + 1);
    Record.dpb_output_delay = Reader.ReadUpTo32BitsDW(static_cast<int>(hrd.dpb_output_delay_length_minus1) + 1);
  }
  if (!PicStructPresent(SPS)) return;
  Record.pic_struct = Reader.Read4BitsDW();
  const int time_offset_bits = TimeOffsetLength(SPS);
  // The count is at most kMaxClockTimestamps, as the static_assert ensures, so i stays within the
  // arrays.
  for (uint32_t i = 0; i < GetNumClockTS(Record.pic_struct); ++i) {
    Record.clock_timestamp_flag[i] = Reader.Read1BitDW();
    if (Record.clock_timestamp_flag[i]) ReadClockTimestamp(Reader, time_offset_bits, i, Record);
  }
}

void Update_TreeView_pic_timing(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_rbsp& SPS,
                                const Tpic_timing& Record) {
  // The fields are written directly under the caller's Parent node, with no pic_timing node of
  // their own.
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  if (CpbDpbDelaysPresent(SPS)) {
    P.Element("cpb_removal_delay", Record.cpb_removal_delay, kVariableBits);
    P.Element("dpb_output_delay", Record.dpb_output_delay, kVariableBits);
  }
  if (!PicStructPresent(SPS)) return;
  P.Meaning("pic_struct", Record.pic_struct, GetPicStructName(Record.pic_struct), 4);
  const int time_offset_bits = TimeOffsetLength(SPS);
  for (uint32_t i = 0; i < GetNumClockTS(Record.pic_struct); ++i) {
    const TNodeId flag = P.Flag(IndexedName("clock_timestamp_flag", i), Record.clock_timestamp_flag[i]);
    if (!Record.clock_timestamp_flag[i]) continue;
    // The timestamp fields nest under their clock_timestamp_flag node.
    TTreeWriter timestamp = P.Under(flag);
    ShowClockTimestamp(timestamp, time_offset_bits, i, Record);
  }
}

}  // namespace velarin
