// buffering_period and pic_timing: the payloads whose syntax the SPS in force
// (VUI, NAL and VCL HRD) decides.
#include <gtest/gtest.h>

#include "sei_test_util.h"
#include "syntax/buffering_period.h"
#include "syntax/pic_timing.h"

namespace velarin::test {
namespace {

void SetHrd(Thrd_parameters& hrd, uint32_t cpb_cnt_minus1, uint32_t initial_delay_bits, uint32_t cpb_delay_bits,
            uint32_t dpb_delay_bits, uint32_t time_offset_length) {
  hrd.cpb_cnt_minus1 = cpb_cnt_minus1;
  hrd.initial_cpb_removal_delay_length_minus1 = initial_delay_bits - 1;
  hrd.cpb_removal_delay_length_minus1 = cpb_delay_bits - 1;
  hrd.dpb_output_delay_length_minus1 = dpb_delay_bits - 1;
  hrd.time_offset_length = time_offset_length;
}

TParameterSets WithHrd(bool nal, bool vcl) {
  TParameterSets sets;
  sets.Data().vui_parameters_present_flag = 1;
  sets.Vui().nal_hrd_parameters_present_flag = nal;
  sets.Vui().vcl_hrd_parameters_present_flag = vcl;
  SetHrd(sets.Vui().hrd_parameters_nal, 1, 24, 10, 6, 0);
  SetHrd(sets.Vui().hrd_parameters_vcl, 0, 10, 4, 3, 0);
  return sets;
}

TEST(SeiBufferingPeriod, NalAndVclDelaysUnderTheirCpbHeadings) {
  const TParameterSets sets = WithHrd(true, true);
  TBitWriter w;
  w.ue(3).u(24, 90000).u(24, 1200).u(24, 45000).u(24, 600).u(10, 1000).u(10, 7);
  const auto sei = ParseSei(Unit({Message(0, Bytes(w))}), sets);
  ASSERT_EQ(sei->FCount, 1u);
  const Tbuffering_period& bp = *sei->Fsei_message[0]->Record.Get<Tbuffering_period>();
  EXPECT_EQ(bp.initial_cpb_removal_delay_nal[1], 45000u);
  EXPECT_EQ(bp.initial_cpb_removal_delay_offset_vcl[0], 7u);
  EXPECT_EQ(SeiTreeText(*sei, sets), N(0, "sei_rbsp( )") + Head(1, 0, 16, "buffering_period( )") +
                                         L(4, "seq_parameter_set_id", "3 (v bits)") + N(4, "nal_cpb[0]") +
                                         L(5, "initial_cpb_removal_delay[0]", "90000 (v bits)") +
                                         L(5, "initial_cpb_removal_delay_offset[0]", "1200 (v bits)") +
                                         N(4, "nal_cpb[1]") + L(5, "initial_cpb_removal_delay[1]", "45000 (v bits)") +
                                         L(5, "initial_cpb_removal_delay_offset[1]", "600 (v bits)") +
                                         N(4, "vcl_cpb[0]") + L(5, "initial_cpb_removal_delay[0]", "1000 (v bits)") +
                                         L(5, "initial_cpb_removal_delay_offset[0]", "7 (v bits)"));
}

TEST(SeiBufferingPeriod, WithoutVuiOnlyTheSpsId) {
  TParameterSets sets = WithHrd(true, true);
  sets.Data().vui_parameters_present_flag = 0;
  const auto sei = ParseSei(Unit({Message(0, Bytes(TBitWriter().ue(2).u(24, 0xFFFFFF)))}), sets);
  ASSERT_EQ(sei->FCount, 1u);
  EXPECT_EQ(sei->Fsei_message[0]->Record.Get<Tbuffering_period>()->initial_cpb_removal_delay_nal[0], 0u);
  EXPECT_EQ(SeiTreeText(*sei, sets),
            N(0, "sei_rbsp( )") + Head(1, 0, 4, "buffering_period( )") + L(4, "seq_parameter_set_id", "2 (v bits)"));
}

TEST(SeiBufferingPeriod, CpbCountBeyondTheRecordStopsThePayload) {
  struct TCase {
    bool NalTooMany;
    std::string Shown;
  };
  const TCase cases[] = {
      {true, L(4, "seq_parameter_set_id", "0 (v bits)") + N(4, "...")},
      {false, L(4, "seq_parameter_set_id", "0 (v bits)") + N(4, "nal_cpb[0]") +
                  L(5, "initial_cpb_removal_delay[0]", "5 (v bits)") +
                  L(5, "initial_cpb_removal_delay_offset[0]", "6 (v bits)") + N(4, "nal_cpb[1]") +
                  L(5, "initial_cpb_removal_delay[1]", "7 (v bits)") +
                  L(5, "initial_cpb_removal_delay_offset[1]", "8 (v bits)") + N(4, "...")},
  };
  for (const TCase& c : cases) {
    TParameterSets sets = WithHrd(true, true);
    (c.NalTooMany ? sets.Vui().hrd_parameters_nal : sets.Vui().hrd_parameters_vcl).cpb_cnt_minus1 = 32;
    TBitWriter w;
    w.ue(0).u(24, 5).u(24, 6).u(24, 7).u(24, 8).u(10, 9).u(10, 10);
    TLogCapture log;
    const auto sei = ParseSei(Unit({Message(0, Bytes(w))}), sets);
    ASSERT_EQ(sei->FCount, 1u);
    EXPECT_EQ(SeiTreeText(*sei, sets), N(0, "sei_rbsp( )") + Head(1, 0, 15, "buffering_period( )") + c.Shown);
    EXPECT_EQ(log.Lines, std::vector<std::string>{
                             "vld: Error in Parse_sei_message - buffering_period : cpb_cnt_minus1 out of bounds"});
  }
}

TEST(SeiPicTiming, DelaysTakeTheNalLengthsWhenPresent) {
  struct TCase {
    const char* What;
    bool Vui, Nal, Vcl;
    int CpbBits, DpbBits;  // 0: no delays read
  };
  const TCase cases[] = {
      {"NAL HRD", true, true, false, 10, 6},
      {"VCL HRD", true, false, true, 4, 3},
      {"both: NAL lengths", true, true, true, 10, 6},
      {"no HRD", true, false, false, 0, 0},
      {"HRD flags without VUI", false, true, true, 0, 0},
  };
  for (const TCase& c : cases) {
    TParameterSets sets = WithHrd(c.Nal, c.Vcl);
    sets.Data().vui_parameters_present_flag = c.Vui;
    TBitWriter w;
    if (c.CpbBits) w.u(c.CpbBits, 5).u(c.DpbBits, 3);
    w.u(8, 0xFF);  // what follows must stay unread
    const auto sei = ParseSei(Unit({Message(1, Bytes(w))}), sets);
    ASSERT_EQ(sei->FCount, 1u) << c.What;
    const Tpic_timing& pt = *sei->Fsei_message[0]->Record.Get<Tpic_timing>();
    EXPECT_EQ(pt.cpb_removal_delay, c.CpbBits ? 5u : 0u) << c.What;
    EXPECT_EQ(pt.dpb_output_delay, c.DpbBits ? 3u : 0u) << c.What;
    const std::string delays =
        c.CpbBits ? L(4, "cpb_removal_delay", "5 (v bits)") + L(4, "dpb_output_delay", "3 (v bits)") : std::string();
    EXPECT_EQ(SeiTreeText(*sei, sets),
              N(0, "sei_rbsp( )") + Head(1, 1, static_cast<uint32_t>(Bytes(w).size()), "pic_timing( )") + delays)
        << c.What;
  }
}

TEST(SeiPicTiming, FramePicStructWithoutTimestamp) {
  TParameterSets sets = WithHrd(false, false);
  sets.Vui().pic_struct_present_flag = 1;
  const auto text = SeiTreeText(Unit({Message(1, Bytes(TBitWriter().u(4, 0).flag(false)))}), sets);
  EXPECT_EQ(text, N(0, "sei_rbsp( )") + Head(1, 1, 1, "pic_timing( )") +
                      "        pic_struct                                 : 0 [Frame] (4 bits)\n"
                      "        clock_timestamp_flag[0]                    : 0 [False] (1 bit)\n");
}

TEST(SeiPicTiming, EachClockTimestampKeepsItsOwnValues) {
  TParameterSets sets = WithHrd(false, false);  // VUI without HRD: time_offset has 24 bits
  sets.Vui().pic_struct_present_flag = 1;
  TBitWriter w;
  w.u(4, 3);
  w.flag(true).u(2, 1).flag(true).u(5, 4).flag(true).flag(false).flag(false).u(8, 12);
  w.u(6, 30).u(6, 15).u(5, 2).u(24, 0xFFFFFD);
  w.flag(true).u(2, 0).flag(false).u(5, 0).flag(false).flag(true).flag(true).u(8, 13);
  w.flag(true).u(6, 31).flag(true).u(6, 16).flag(false).u(24, 5);
  const auto payload = Bytes(w);
  const auto sei = ParseSei(Unit({Message(1, payload)}), sets);
  ASSERT_EQ(sei->FCount, 1u);
  const Tpic_timing& pt = *sei->Fsei_message[0]->Record.Get<Tpic_timing>();
  EXPECT_EQ(pt.time_offset[0], -3);
  EXPECT_EQ(pt.seconds_value[0], 30u);
  EXPECT_EQ(pt.seconds_value[1], 31u);
  EXPECT_EQ(SeiTreeText(*sei, sets),
            N(0, "sei_rbsp( )") + Head(1, 1, static_cast<uint32_t>(payload.size()), "pic_timing( )") +
                L(4, "pic_struct", "3 [Top field, bottom field] (4 bits)") +
                L(4, "clock_timestamp_flag[0]", "1 [True] (1 bit)") + L(5, "ct_type", "1 [Interlaced] (2 bits)") +
                L(5, "nuit_field_based_flag", "1 [True] (1 bit)") + L(5, "counting_type", "4 (5 bits)") +
                L(5, "full_timestamp_flag", "1 [True] (1 bit)") + L(5, "discontinuity_flag", "0 [False] (1 bit)") +
                L(5, "cnt_dropped_flag", "0 [False] (1 bit)") + L(5, "n_frames", "12 (8 bits)") +
                L(5, "seconds_value", "30 (6 bits)") + L(5, "minutes_value", "15 (6 bits)") +
                L(5, "hours_value", "2 (5 bits)") + L(5, "time_offset", "-3 (v bits)") +
                L(4, "clock_timestamp_flag[1]", "1 [True] (1 bit)") + L(5, "ct_type", "0 [Progressive] (2 bits)") +
                L(5, "nuit_field_based_flag", "0 [False] (1 bit)") + L(5, "counting_type", "0 (5 bits)") +
                L(5, "full_timestamp_flag", "0 [False] (1 bit)") + L(5, "discontinuity_flag", "1 [True] (1 bit)") +
                L(5, "cnt_dropped_flag", "1 [True] (1 bit)") + L(5, "n_frames", "13 (8 bits)") +
                L(5, "seconds_flag", "1 [True] (1 bit)") + L(5, "seconds_value", "31 (6 bits)") +
                L(5, "minutes_flag", "1 [True] (1 bit)") + L(5, "minutes_value", "16 (6 bits)") +
                L(5, "hours_flag", "0 [False] (1 bit)") + L(5, "time_offset", "5 (v bits)"));
}

TEST(SeiPicTiming, TimeOffsetLengthComesFromTheHrd) {
  struct TCase {
    bool Nal, Vcl;
    uint32_t NalLength, VclLength;
    int Bits;
  };
  const TCase cases[] = {
      {true, false, 0, 9, 0},    // length 0: no time_offset at all
      {true, false, 7, 9, 7},    // NAL only
      {true, true, 7, 9, 9},     // VCL first
      {false, false, 7, 9, 24},  // no HRD
  };
  for (const TCase& c : cases) {
    TParameterSets sets = WithHrd(c.Nal, c.Vcl);
    sets.Vui().hrd_parameters_nal.time_offset_length = c.NalLength;
    sets.Vui().hrd_parameters_vcl.time_offset_length = c.VclLength;
    sets.Vui().pic_struct_present_flag = 1;
    TBitWriter w;
    if (c.Nal || c.Vcl) w.u(10, 1).u(6, 1);
    w.u(4, 1).flag(true).u(2, 0).flag(false).u(5, 0).flag(true).flag(false).flag(false).u(8, 0);
    w.u(6, 0).u(6, 0).u(5, 0);
    if (c.Bits) w.u(c.Bits, (uint64_t{1} << (c.Bits - 1)) + 1);  // the most negative value plus one
    w.u(8, 0xFF);
    const auto sei = ParseSei(Unit({Message(1, Bytes(w))}), sets);
    ASSERT_EQ(sei->FCount, 1u);
    const int32_t expected = c.Bits ? static_cast<int32_t>(-(int64_t{1} << (c.Bits - 1)) + 1) : 0;
    EXPECT_EQ(sei->Fsei_message[0]->Record.Get<Tpic_timing>()->time_offset[0], expected) << c.Bits;
    const std::string text = SeiTreeText(*sei, sets);
    EXPECT_EQ(text.find("time_offset") != std::string::npos, c.Bits != 0) << c.Bits;
  }
}

TEST(SeiPicTiming, ReservedPicStructHasNoTimestamps) {
  TParameterSets sets = WithHrd(false, false);
  sets.Vui().pic_struct_present_flag = 1;
  const auto text = SeiTreeText(Unit({Message(1, Bytes(TBitWriter().u(4, 12).u(4, 0xF)))}), sets);
  EXPECT_EQ(text, N(0, "sei_rbsp( )") + Head(1, 1, 1, "pic_timing( )") + L(4, "pic_struct", "12 [Reserved] (4 bits)"));
}

TEST(SeiPicTiming, NamesAndTimestampCounts) {
  const uint32_t counts[] = {1, 1, 1, 2, 2, 3, 3, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0};
  for (uint32_t pic_struct = 0; pic_struct < std::size(counts); ++pic_struct)
    EXPECT_EQ(GetNumClockTS(pic_struct), counts[pic_struct]) << pic_struct;
  EXPECT_STREQ(GetPicStructName(6), "Bottom field, top field, bottom field repeated");
  EXPECT_STREQ(GetPicStructName(16), " ");
  EXPECT_STREQ(GetCtTypeName(2), "Unknown");
  EXPECT_STREQ(GetCtTypeName(4), " ");
}

}  // namespace
}  // namespace velarin::test
