/*
 * Tests the trace oracle, which checks the velarin CLI's dump of an H.264 stream against the
 * syntax elements FFmpeg's trace_headers filter logs for the same stream. The first group feeds
 * literal texts to each part. It covers name canonicalisation, the parsing of both texts into
 * TOracleUnit lists, the pairing of traced units with ours by type inside their packet, and the
 * element-by-element comparison into a TOracleReport. The second group runs ffmpeg and the CLI on
 * conformance streams and on streams made by x264, then sums every stream's report with Add. It
 * fails on any unaligned unit or any mismatch whose base name is not listed in kKnownDifferences.
 */
#include "trace_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures.h"

namespace velarin::test {
namespace {

// ---- the oracle's parts, on small literal texts ----

TEST(TraceOracleParts, CanonicalNames) {
  // Each pair maps a name as one tool writes it to the shared form. Spaces around it are trimmed,
  // and FFmpeg's spellings of the gaps flag and the SEI byte names are renamed. The label after a
  // scaling-list index is dropped, "[1,0]" becomes "[1][0]", and the index of the marking
  // operations and long_term_pic_num is removed so that FFmpeg's unindexed repeats can match ours.
  const std::pair<const char*, const char*> cases[] = {
      {"profile_idc", "profile_idc"},
      {"  bit_rate_value_minus1[0]  ", "bit_rate_value_minus1[0]"},
      {"gaps_in_frame_num_allowed_flag", "gaps_in_frame_num_value_allowed_flag"},
      {"last_payload_type_byte", "payloadType"},
      {"last_payload_size_byte", "payloadSize"},
      {"seq_scaling_list_present_flag[3:Sl_4x4_Inter_Y]", "seq_scaling_list_present_flag[3]"},
      {"pic_scaling_list_present_flag[11:Sl_8x8_Inter_Cr]", "pic_scaling_list_present_flag[11]"},
      {"chroma_weight_l0[1,0]", "chroma_weight_l0[1][0]"},
      {"chroma_offset_l1[2][1]", "chroma_offset_l1[2][1]"},
      {"memory_management_control_operation[2]", "memory_management_control_operation"},
      {"long_term_pic_num[0]", "long_term_pic_num"},
  };
  // The raw name is streamed so that a failure shows which case broke.
  for (const auto& [name, canonical] : cases) EXPECT_EQ(CanonicalName(name), canonical) << name;
  // BaseName cuts every bracketed index, giving the name that mismatches are grouped under.
  EXPECT_EQ(BaseName("chroma_weight_l0[1][0]"), "chroma_weight_l0");
  EXPECT_EQ(BaseName("slice_type"), "slice_type");
}

// Mimics ffmpeg's log output: a "Packet:" line opens a packet whose units follow it, and each
// element line gives a bit position, the name, the bits read and the value after "=". The SPS
// under "Extradata" comes before any packet line.
constexpr const char* kTrace = R"(Input #0, h264, from 'a.264':
[trace_headers @ 0x55d0] Extradata
[trace_headers @ 0x55d0] Sequence Parameter Set
[trace_headers @ 0x55d0] 0           forbidden_zero_bit                                          0 = 0
[trace_headers @ 0x55d0] 1           nal_ref_idc                                                11 = 3
[trace_headers @ 0x55d0] 3           nal_unit_type                                           00111 = 7
[trace_headers @ 0x55d0] Packet: 40 bytes, key frame, no pts, dts -96000, duration 48000.
[trace_headers @ 0x55d0] Sequence Parameter Set
[trace_headers @ 0x55d0] 0           forbidden_zero_bit                                          0 = 0
[trace_headers @ 0x55d0] 1           nal_ref_idc                                                11 = 3
[trace_headers @ 0x55d0] 3           nal_unit_type                                           00111 = 7
[trace_headers @ 0x55d0] 8           profile_idc                                          01100100 = 100
[trace_headers @ 0x55d0] 50          gaps_in_frame_num_allowed_flag                              0 = 0
[trace_headers @ 0x55d0] Supplemental Enhancement Information
[trace_headers @ 0x55d0] 0           forbidden_zero_bit                                          0 = 0
[trace_headers @ 0x55d0] 1           nal_ref_idc                                                00 = 0
[trace_headers @ 0x55d0] 3           nal_unit_type                                           00110 = 6
[trace_headers @ 0x55d0] 8           last_payload_type_byte                               00000101 = 5
[trace_headers @ 0x55d0] 16          ff_byte                                              11111111 = 255
[trace_headers @ 0x55d0] 24          ff_byte                                              11111111 = 255
[trace_headers @ 0x55d0] 32          last_payload_size_byte                               11101101 = 237
[trace_headers @ 0x55d0] User Data Unregistered
[h264 @ 0x55d1] 7 not_a_trace_line 1 = 4
[trace_headers @ 0x55d0] Packet: 25 bytes, no pts, dts 0, duration 48000.
[trace_headers @ 0x55d0] Slice Header
[trace_headers @ 0x55d0] 0           forbidden_zero_bit                                          0 = 0
[trace_headers @ 0x55d0] 1           nal_ref_idc                                                10 = 2
[trace_headers @ 0x55d0] 3           nal_unit_type                                           00001 = 1
[trace_headers @ 0x55d0] 9           slice_type                                              00110 = 5
[trace_headers @ 0x55d0] 14          slice_qp_delta                                          00111 = -3
[trace_headers @ 0x55d0] 19          slice_group_change_cycle                                      = 0
)";

TEST(TraceOracleParts, ReadsFfmpegTrace) {
  const auto units = ParseFfmpegTrace(kTrace);
  // Units seen before the first packet line are dropped, so these are the SPS, the SEI and the
  // slice that follow the two packet lines.
  ASSERT_EQ(units.size(), 3u);  // the extradata SPS is not one of them

  EXPECT_EQ(units[0].NalUnitType, 7);
  // Packet ranges are summed from byte 0 in log order, so the first packet's 40 bytes cover 0 to
  // 40.
  EXPECT_EQ(units[0].PacketBegin, 0u);
  EXPECT_EQ(units[0].PacketEnd, 40u);
  ASSERT_EQ(units[0].Elements.size(), 5u);
  EXPECT_EQ(units[0].Elements[3].Name, "profile_idc");
  EXPECT_EQ(units[0].Elements[3].Value, "100");
  // The trace's gaps_in_frame_num_allowed_flag is stored under its canonical name, so names are
  // canonicalised while parsing.
  EXPECT_EQ(units[0].Elements[4].Name, "gaps_in_frame_num_value_allowed_flag");

  // The two ff_byte lines are part of payloadSize: 255 + 255 + 237.
  EXPECT_EQ(units[1].NalUnitType, 6);
  // Five elements: the three NAL header fields, payloadType and payloadSize. The ff_byte lines add
  // none, and "User Data Unregistered" is a heading without a value.
  ASSERT_EQ(units[1].Elements.size(), 5u);
  EXPECT_EQ(units[1].Elements[3].Name, "payloadType");
  EXPECT_EQ(units[1].Elements[3].Value, "5");
  EXPECT_EQ(units[1].Elements[4].Name, "payloadSize");
  EXPECT_EQ(units[1].Elements[4].Value, "747");

  // Lines of other components are ignored; signed and zero-width elements are read.
  EXPECT_EQ(units[2].NalUnitType, 1);
  // The second packet begins where the first ended: 40 + 25 gives the range 40 to 65.
  EXPECT_EQ(units[2].PacketBegin, 40u);
  EXPECT_EQ(units[2].PacketEnd, 65u);
  ASSERT_EQ(units[2].Elements.size(), 6u);
  EXPECT_EQ(units[2].Elements[4].Value, "-3");
  // This line has no bits before "=", yet it is still an element with value 0.
  EXPECT_EQ(units[2].Elements[5].Name, "slice_group_change_cycle");
  EXPECT_EQ(units[2].Elements[5].Value, "0");

  // Text with no trace lines, as ffmpeg prints when it cannot open the input, gives an empty list
  // rather than an error.
  EXPECT_TRUE(ParseFfmpegTrace("ffmpeg: No such file or directory\n").empty());
}

// Our dump format: a "# unit" header with index, hex offset, length and type, then indented lines
// "name : value [label] (n bits)". Lines without " : " are structure nodes.
constexpr const char* kDump = R"(# unit 0 offset 0x0000000000000000 length 40 nal_unit_type 7
NAL
  forbidden_zero_bit                   : 0 (1 bit)
  nal_ref_idc                          : 3 (2 bits)
  nal_unit_type                        : 7 (5 bits)
  seq_parameter_set_rbsp( )
    seq_parameter_set_data( )
      profile_idc                                      : 100 [High profile] (8 bits)
      seq_scaling_list_present_flag[0:Sl_4x4_Intra_Y]  : 1 [True] (1 bit)
        delta_scale
      gaps_in_frame_num_value_allowed_flag             : 0 [False] (1 bit)
# unit 1 offset 0x00000000000000a4 length 9 nal_unit_type 1
NAL
  forbidden_zero_bit                   : 0 (1 bit)
  nal_ref_idc                          : 2 (2 bits)
  nal_unit_type                        : 1 (5 bits)
  slice_layer_without_partitioning_rbsp( )
    slice_header()
      pred_weight_table( )
        chroma_weight_l0( )
          chroma_weight_l0_flag[0]             : 1 [True] (1 bit)
            chroma_weight_l0[0,1]              : -2 (v bits)
    slice_data( )
)";

TEST(TraceOracleParts, ReadsDump) {
  const auto units = ParseDump(kDump);
  ASSERT_EQ(units.size(), 2u);

  EXPECT_EQ(units[0].Index, 0);
  EXPECT_EQ(units[0].NalUnitType, 7);
  EXPECT_EQ(units[0].Length, 40u);
  // Six: the three header fields, profile_idc, the scaling flag and the gaps flag. The "[High
  // profile]" label and the bit count are not part of Value.
  ASSERT_EQ(units[0].Elements.size(), 6u);  // structure nodes and "delta_scale" carry no value
  EXPECT_EQ(units[0].Elements[2].Name, "nal_unit_type");
  EXPECT_EQ(units[0].Elements[2].Value, "7");
  EXPECT_EQ(units[0].Elements[3].Value, "100");
  // The ":Sl_4x4_Intra_Y" label inside the index is dropped here too.
  EXPECT_EQ(units[0].Elements[4].Name, "seq_scaling_list_present_flag[0]");
  EXPECT_EQ(units[0].Elements[4].Value, "1");

  EXPECT_EQ(units[1].Index, 1);
  // The offset is read as hexadecimal: 0xa4 is 164.
  EXPECT_EQ(units[1].Offset, 0xA4u);
  EXPECT_EQ(units[1].NalUnitType, 1);
  // Five: the three header fields, chroma_weight_l0_flag[0] and the weight, whose "[0,1]" index
  // becomes "[0][1]".
  ASSERT_EQ(units[1].Elements.size(), 5u);
  EXPECT_EQ(units[1].Elements[4].Name, "chroma_weight_l0[0][1]");
  EXPECT_EQ(units[1].Elements[4].Value, "-2");

  // A usage message, as the CLI prints on a bad call, gives no units.
  EXPECT_TRUE(ParseDump("usage: velarin-cli COMMAND FILE [options]\n").empty());
}

// Builds a unit as ParseFfmpegTrace fills it: only its type and its packet's byte range.
TOracleUnit Traced(int Type, uint64_t Begin, uint64_t End) {
  TOracleUnit unit;
  unit.NalUnitType = Type;
  unit.PacketBegin = Begin;
  unit.PacketEnd = End;
  return unit;
}

// Builds a unit as ParseDump fills it: our index, the type, and the unit's offset and length in
// the file.
TOracleUnit Ours(int64_t Index, int Type, uint64_t Offset, uint64_t Length) {
  TOracleUnit unit;
  unit.Index = Index;
  unit.NalUnitType = Type;
  unit.Offset = Offset;
  unit.Length = Length;
  return unit;
}

TEST(TraceOracleParts, AlignsUnitsByTypeWithinTheirPacket) {
  // FFmpeg does not trace the delimiter, skipped the SEI and the whole second
  // packet, and traced a PPS that we do not list.
  const std::vector<TOracleUnit> ours = {Ours(0, 9, 0, 6),   Ours(1, 7, 6, 14),   Ours(2, 6, 20, 20),
                                         Ours(3, 5, 40, 60), Ours(4, 1, 100, 50), Ours(5, 1, 150, 50)};
  const std::vector<TOracleUnit> theirs = {Traced(7, 0, 100), Traced(5, 0, 100), Traced(8, 150, 200),
                                           Traced(1, 150, 200)};
  // AlignUnits gives, for each traced unit, the Index of our unit it pairs with, or -1. Type 7 in
  // packet 0 to 100 takes ours 1 at offset 6, and type 5 there takes ours 3 at 40. Type 8 in 150
  // to 200 finds no PPS, so it gets -1. Type 1 there takes ours 5 at 150, passing over ours 4 at
  // 100, which lies in the untraced packet.
  EXPECT_EQ(AlignUnits(theirs, ours), (std::vector<int64_t>{1, 3, -1, 5}));

  // A four-byte start code whose first zero FFmpeg left in the packet before.
  const std::vector<TOracleUnit> shifted = {Ours(0, 7, 0, 99), Ours(1, 1, 99, 51)};
  // Our slice starts at 99 while its packet starts at 100, yet it still pairs with index 1, so a
  // unit may begin one byte before its packet.
  EXPECT_EQ(AlignUnits({Traced(7, 0, 100), Traced(1, 100, 150)}, shifted), (std::vector<int64_t>{0, 1}));

  // Without packet lines only the order and the type count.
  EXPECT_EQ(AlignUnits({Traced(1, 0, UINT64_MAX)}, ours), (std::vector<int64_t>{4}));
}

// A P slice as FFmpeg traces it: luma and chroma weights interleaved, the
// marking operations without index, the CABAC alignment bits that we do not show.
constexpr const char* kSliceTrace = R"([trace_headers @ 0x1] Packet: 30 bytes, no pts, dts 0, duration 1.
[trace_headers @ 0x1] Slice Header
[trace_headers @ 0x1] 0           forbidden_zero_bit                       0 = 0
[trace_headers @ 0x1] 1           nal_ref_idc                             10 = 2
[trace_headers @ 0x1] 3           nal_unit_type                        00001 = 1
[trace_headers @ 0x1] 8           first_mb_in_slice                        1 = 0
[trace_headers @ 0x1] 9           slice_type                           00110 = 5
[trace_headers @ 0x1] 14          luma_log2_weight_denom                   1 = 0
[trace_headers @ 0x1] 15          chroma_log2_weight_denom                 1 = 0
[trace_headers @ 0x1] 16          luma_weight_l0_flag[0]                   1 = 1
[trace_headers @ 0x1] 17          luma_weight_l0[0]                      011 = -1
[trace_headers @ 0x1] 20          luma_offset_l0[0]                      010 = 1
[trace_headers @ 0x1] 23          chroma_weight_l0_flag[0]                 0 = 0
[trace_headers @ 0x1] 24          luma_weight_l0_flag[1]                   0 = 0
[trace_headers @ 0x1] 25          chroma_weight_l0_flag[1]                 0 = 0
[trace_headers @ 0x1] 26          adaptive_ref_pic_marking_mode_flag       1 = 1
[trace_headers @ 0x1] 27          memory_management_control_operation    010 = 1
[trace_headers @ 0x1] 30          difference_of_pic_nums_minus1            1 = 0
[trace_headers @ 0x1] 31          memory_management_control_operation      1 = 0
[trace_headers @ 0x1] 32          cabac_alignment_one_bit                  1 = 1
)";

// The same slice as our dump shows it. The luma weights come before the chroma ones, the marking
// operations carry an index, and there is no CABAC alignment bit.
constexpr const char* kSliceDump = R"(# unit 3 offset 0x0000000000000000 length 30 nal_unit_type 1
NAL
  forbidden_zero_bit                   : 0 (1 bit)
  nal_ref_idc                          : 2 (2 bits)
  nal_unit_type                        : 1 (5 bits)
  slice_layer_without_partitioning_rbsp( )
    slice_header()
      first_mb_in_slice                      : 0 (v bits)
      slice_type                             : 5 [P Slice] (v bits)
      pred_weight_table( )
        luma_log2_weight_denom               : 0 (v bits)
        chroma_log2_weight_denom             : 0 (v bits)
        luma_weight_l0( )
          luma_weight_l0_flag[0]             : 1 [True] (1 bit)
            luma_weight_l0[0]                : -1 (v bits)
            luma_offset_l0[0]                : 1 (v bits)
          luma_weight_l0_flag[1]             : 0 [False] (1 bit)
        chroma_weight_l0( )
          chroma_weight_l0_flag[0]           : 0 [False] (1 bit)
          chroma_weight_l0_flag[1]           : 0 [False] (1 bit)
      dec_ref_pic_marking( )
        adaptive_ref_pic_marking_mode_flag   : 1 [True] (1 bit)
        memory_management_control_operation[0] : 1 (v bits)
        difference_of_pic_nums_minus1[0]     : 0 (v bits)
        memory_management_control_operation[1] : 0 (v bits)
    slice_data( )
    rbsp_slice_trailing_bits( )
)";

// Replaces only the first occurrence. It fails the test when From is absent, so a mistyped edit
// cannot pass unnoticed with the text left unchanged.
std::string Replaced(std::string Text, const std::string& From, const std::string& To) {
  const auto at = Text.find(From);
  EXPECT_NE(at, std::string::npos) << From;
  if (at != std::string::npos) Text.replace(at, From.size(), To);
  return Text;
}

TEST(TraceOracleParts, ComparesEveryTracedElementWithOurs) {
  const auto theirs = ParseFfmpegTrace(kSliceTrace);

  // The trace holds 18 elements, and 17 of them have a counterpart. They pair by name, not by
  // position: the trace interleaves chroma_weight_l0_flag[0] before luma_weight_l0_flag[1], while
  // our dump groups them.
  const TOracleReport agreed = CompareUnits(theirs, ParseDump(kSliceDump));
  EXPECT_EQ(agreed.UnitsCompared, 1);
  EXPECT_EQ(agreed.ElementsCompared, 17);
  EXPECT_TRUE(agreed.Mismatches.empty()) << agreed.Summary();
  // NotShown counts, by name, traced elements that our unit does not list.
  EXPECT_EQ(agreed.NotShown, (std::map<std::string, int64_t>{{"cabac_alignment_one_bit", 1}}));

  // One wrong value: reported with our unit, its offset, the name and both values.
  const std::string wrongDump =
      Replaced(kSliceDump, "luma_offset_l0[0]                : 1", "luma_offset_l0[0]                : 2");
  const TOracleReport wrong = CompareUnits(theirs, ParseDump(wrongDump));
  // A differing value is still counted as compared, so the count stays 17.
  EXPECT_EQ(wrong.ElementsCompared, 17);
  ASSERT_EQ(wrong.Mismatches.size(), 1u);
  // The mismatch carries our unit's index from the dump header, not the traced unit's position.
  EXPECT_EQ(wrong.Mismatches[0].UnitIndex, 3);
  EXPECT_EQ(wrong.Mismatches[0].Offset, 0u);
  EXPECT_EQ(wrong.Mismatches[0].Name, "luma_offset_l0[0]");
  EXPECT_EQ(wrong.Mismatches[0].Ours, "2");
  EXPECT_EQ(wrong.Mismatches[0].Theirs, "1");
  // The summary names the element by its base name, without the "[0]" index.
  EXPECT_NE(wrong.Summary().find("mismatch luma_offset_l0: 1"), std::string::npos) << wrong.Summary();

  // The second marking operation with a wrong value: the repeated names pair up in order.
  const std::string wrongOperation =
      Replaced(kSliceDump, "memory_management_control_operation[1] : 0", "memory_management_control_operation[1] : 3");
  const TOracleReport second = CompareUnits(theirs, ParseDump(wrongOperation));
  ASSERT_EQ(second.Mismatches.size(), 1u);
  // Both traced operations and both of ours canonicalise to the same unindexed name, so they pair
  // first with first and second with second. The mismatch is then reported under that unindexed
  // name.
  EXPECT_EQ(second.Mismatches[0].Name, "memory_management_control_operation");
  EXPECT_EQ(second.Mismatches[0].Ours, "3");
  EXPECT_EQ(second.Mismatches[0].Theirs, "0");

  // An element that we leave out is counted as not shown, not paired with another.
  const std::string missing = Replaced(kSliceDump, "        chroma_log2_weight_denom             : 0 (v bits)\n", "");
  const TOracleReport gap = CompareUnits(theirs, ParseDump(missing));
  EXPECT_TRUE(gap.Mismatches.empty()) << gap.Summary();
  // One element fewer is compared, and the missing element does not shift the pairing of the
  // elements after it.
  EXPECT_EQ(gap.ElementsCompared, 16);
  EXPECT_EQ(gap.NotShown.at("chroma_log2_weight_denom"), 1);

  // A dump without that unit: nothing is compared and the unit counts as unaligned.
  const TOracleReport none =
      CompareUnits(theirs, ParseDump(Replaced(kSliceDump, "nal_unit_type 1", "nal_unit_type 5")));
  EXPECT_EQ(none.UnitsUnaligned, 1);
  EXPECT_EQ(none.ElementsCompared, 0);

  // Add sums the counts and merges mismatches and NotShown: 17 + 16 = 33 elements, 1 + 0
  // mismatches, and cabac_alignment_one_bit counted once in each report, so 2.
  TOracleReport total = wrong;
  total.Add(gap);
  EXPECT_EQ(total.ElementsCompared, 33);
  EXPECT_EQ(total.Mismatches.size(), 1u);
  EXPECT_EQ(total.NotShown.at("cabac_alignment_one_bit"), 2);
  EXPECT_EQ(total.MismatchesByName(), (std::map<std::string, int64_t>{{"luma_offset_l0", 1}}));
}

// ---- the oracle: our dump against FFmpeg's trace on real streams ----

struct TKnownDifference {
  const char* Name;    // base name of the element
  const char* Reason;  // why our value is the right one, with the H.264 clause
};

// Differences found by this test and judged right on our side.
const std::vector<TKnownDifference> kKnownDifferences = {};

// Single quotes let a path with spaces reach the shell as one argument.
std::string Quoted(const std::string& Path) { return "'" + Path + "'"; }

// -copyinkf keeps the packets before the first key frame, so that the packets
// tile the file and each traced unit's packet gives its place in the file.
std::string FfmpegTrace(const std::string& File) {
  std::string trace;
  // The trace goes to ffmpeg's log, so stderr is merged into the captured text. The command's
  // status is ignored, and a failed run just parses to no units.
  RunCommand("ffmpeg -hide_banner -nostdin -nostats -f h264 -i " + Quoted(File) +
                 " -c copy -copyinkf -bsf:v trace_headers -f null - 2>&1",
             &trace);
  return trace;
}

// Our dump of File, or "" when the command fails or prints nothing.
std::string Dump(const std::string& File) {
  std::string dump;
  // stderr is thrown away so that only the dump's own text reaches ParseDump; a non-zero status
  // gives "".
  if (RunCommand(std::string(VELARIN_CLI_PATH) + " dump --force " + Quoted(File) + " 2>/dev/null", &dump) != 0)
    return "";
  return dump;
}

TOracleReport CompareStream(const std::string& File, const std::string& OurDump) {
  // One line per file is printed, so a failing total can be traced back to the stream that caused
  // it.
  const auto theirs = ParseFfmpegTrace(FfmpegTrace(File));
  const TOracleReport report = CompareUnits(theirs, ParseDump(OurDump));
  std::printf("%s: %lld units, %lld elements compared, %zu mismatches, %lld units unaligned\n", File.c_str(),
              static_cast<long long>(report.UnitsCompared), static_cast<long long>(report.ElementsCompared),
              report.Mismatches.size(), static_cast<long long>(report.UnitsUnaligned));
  // FFmpeg traces nothing of a stream whose picture size it cannot find (no
  // decodable picture), and nothing after a unit it cannot read in that packet.
  if (theirs.empty()) std::printf("%s: ffmpeg traced nothing\n", File.c_str());
  return report;
}

void ExpectOnlyKnownDifferences(const TOracleReport& Report) {
  std::printf("%s", Report.Summary().c_str());
  // A total of zero compared elements would mean the oracle checked nothing, and that is counted
  // as a failure.
  EXPECT_GT(Report.ElementsCompared, 0);
  EXPECT_EQ(Report.UnitsUnaligned, 0) << "ffmpeg traced units that the dump does not list in the same packet";
  // Every base name with mismatches must be listed in kKnownDifferences. The list is empty, so any
  // mismatch fails.
  for (const auto& [name, count] : Report.MismatchesByName()) {
    const bool known = std::any_of(std::begin(kKnownDifferences), std::end(kKnownDifferences),
                                   [&](const TKnownDifference& known) { return name == known.Name; });
    EXPECT_TRUE(known) << count << " values of " << name << " differ from ffmpeg's";
  }
}

TEST(TraceOracle, ConformanceStreams) {
  if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  const auto files = StreamFiles("avc");
  // Each stream is still compared after an empty dump, so one failing file does not hide the
  // reports of the others.
  if (files.empty()) GTEST_SKIP() << "VELARIN_STREAMS/avc is not available";
  // A dump that fails or prints nothing is a fault of ours, never a reason to skip.
  TOracleReport total;
  for (const std::string& file : files) {
    const std::string dump = Dump(file);
    EXPECT_FALSE(dump.empty()) << "velarin-cli dump failed or printed nothing on " << file;
    total.Add(CompareStream(file, dump));
  }
  ExpectOnlyKnownDifferences(total);
}

// One x264 stream to make: the output file name, the x264 options and the pixel format passed to
// X264Stream.
struct TX264Case {
  const char* Name;
  const char* Options;
  const char* PixelFormat;
};

// Each case turns on a different part of the syntax for the oracle: CABAC and CAVLC, interlace,
// weighted prediction, B pyramids, several slices, custom matrices, HRD and picture timing,
// pulldown, intra refresh, frame packing, 4:2:2, 4:4:4 and 10-bit depth.
const TX264Case kX264Cases[] = {
    {"oracle-cabac.264", "--bframes 2", "yuv420p"},
    {"oracle-cavlc.264", "--no-cabac", "yuv420p"},
    {"oracle-mbaff.264", "--tff", "yuv420p"},
    {"oracle-weightp.264", "--weightp 2 --ref 3", "yuv420p"},
    {"oracle-bpyramid.264", "--b-pyramid normal --bframes 3", "yuv420p"},
    {"oracle-slices.264", "--slices 4", "yuv420p"},
    {"oracle-cqm.264", "--cqm jvt", "yuv420p"},
    {"oracle-hrd.264", "--nal-hrd vbr --vbv-bufsize 2000 --vbv-maxrate 1500 --pic-struct", "yuv420p"},
    {"oracle-hrd-fields.264", "--nal-hrd vbr --vbv-bufsize 2000 --vbv-maxrate 1500 --pic-struct --tff", "yuv420p"},
    {"oracle-pulldown.264", "--fps 24000/1001 --pulldown 32", "yuv420p"},
    {"oracle-recovery.264", "--intra-refresh --keyint 10", "yuv420p"},
    {"oracle-frame-packing.264", "--frame-packing 3", "yuv420p"},
    {"oracle-422.264", "--output-csp i422", "yuv422p"},
    {"oracle-444.264", "--output-csp i444 --cqm jvt --weightp 2", "yuv444p"},
    {"oracle-10bit.264", "--output-depth 10", "yuv420p10le"},
};

TEST(TraceOracle, X264Streams) {
  if (!HaveProgram("x264") || !HaveProgram("ffmpeg")) GTEST_SKIP() << "x264 or ffmpeg is not installed";
  std::vector<std::string> files;
  for (const TX264Case& c : kX264Cases) {
    const std::string file = X264Stream(c.Name, c.Options, 30, "320x240", c.PixelFormat);
    // X264Stream gives "" when it cannot make the stream. That is a failure, but the streams that
    // were made are still checked.
    EXPECT_FALSE(file.empty()) << "x264 could not make " << c.Name << " (" << c.Options << ")";
    if (!file.empty()) files.push_back(file);
  }
  // With no stream at all there is nothing to compare, so the test stops here.
  ASSERT_FALSE(files.empty());
  // A dump that fails or prints nothing is a fault of ours, never a reason to skip.
  TOracleReport total;
  for (const std::string& file : files) {
    const std::string dump = Dump(file);
    EXPECT_FALSE(dump.empty()) << "velarin-cli dump failed or printed nothing on " << file;
    total.Add(CompareStream(file, dump));
  }
  ExpectOnlyKnownDifferences(total);
}

}  // namespace
}  // namespace velarin::test
