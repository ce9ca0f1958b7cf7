// velarin-cli edit, run as a user runs it: each edit changes the edited
// unit's tree in that element alone, FFmpeg decodes the copy to the same
// pictures, and an edit that would change which elements are read is
// refused with a message that says what would change.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bit_writer.h"
#include "cli_run.h"
#include "fixtures.h"
#include "io/offset_text.h"
#include "nal_split.h"

namespace velarin {
namespace {

using test::Cli;
using test::Lines;

namespace fs = std::filesystem;

std::vector<std::string> Tree(const std::string& Path, size_t Offset) {
  return Lines(Cli("tree " + Path + " --offset " + FormatOffset(static_cast<int64_t>(Offset))).Said);
}

// The MD5 of every picture FFmpeg decodes, in output order.
std::vector<std::string> PictureMd5s(const std::string& Path) {
  std::string out;
  EXPECT_EQ(test::RunCommand("ffmpeg -v error -i '" + Path + "' -f framemd5 -", &out), 0);
  std::vector<std::string> md5s;
  for (const std::string& line : Lines(out))
    if (!line.empty() && line[0] != '#') md5s.push_back(line.substr(line.rfind(',') + 2));
  return md5s;
}

// An x264 stream (CABAC, VUI with timing and HRD, buffering period SEI) with
// a recovery point SEI after its PPS whose recovery_frame_cnt is ue(v) 0.
struct TStream {
  std::string Path;
  size_t Sps = 0, BufferingPeriod = 0, RecoveryPoint = 0, Idr = 0;
};

TStream EditStream() {
  TStream s;
  const std::string x264 = test::X264Stream(
      "edit-cabac.264", "--bframes 2 --keyint 8 --nal-hrd vbr --vbv-maxrate 800 --vbv-bufsize 800 --bitrate 600", 10,
      "176x144");
  if (x264.empty()) return s;
  test::TBitWriter recovery;
  recovery.u(8, 6).u(8, 1).ue(0).flag(false).flag(false).u(2, 0).bits("100").trailing();
  const std::vector<uint8_t> sei = test::MakeNAL(0x06, recovery.data());
  const std::vector<uint8_t> bytes = test::ReadWholeFile(x264);
  std::vector<uint8_t> out;
  for (const test::TNALSpan& unit : test::SplitNALUnits(bytes)) {
    const size_t at = out.size();
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(unit.Offset),
               bytes.begin() + static_cast<std::ptrdiff_t>(unit.End));
    if (unit.Type == 7 && s.Sps == 0 && at == 0) s.Sps = at;
    if (unit.Type == 6 && s.BufferingPeriod == 0) s.BufferingPeriod = at;
    if (unit.Type == 5 && s.Idr == 0) s.Idr = at;
    if (unit.Type == 8 && s.RecoveryPoint == 0) {
      s.RecoveryPoint = out.size();
      out.insert(out.end(), sei.begin(), sei.end());
    }
  }
  s.Path = test::WriteFixture("edit-stream.264", out);
  return s;
}

// A tree line without the meaning of its value: time_scale's "[25 fps]"
// follows num_units_in_tick, which an edit may change.
std::string WithoutMeaning(const std::string& Line) {
  const size_t open = Line.find(" [");
  const size_t close = Line.find("] (", open);
  return open == std::string::npos || close == std::string::npos ? Line : Line.substr(0, open) + Line.substr(close + 1);
}

// The lines of After whose name, value or width differ from Before's, which must have as many.
std::vector<std::string> Changed(const std::vector<std::string>& Before, const std::vector<std::string>& After) {
  EXPECT_EQ(Before.size(), After.size());
  std::vector<std::string> changed;
  for (size_t i = 0; i < Before.size() && i < After.size(); ++i)
    if (WithoutMeaning(Before[i]) != WithoutMeaning(After[i])) changed.push_back(After[i]);
  return changed;
}

std::string Trimmed(const std::string& Line) { return Line.substr(Line.find_first_not_of(' ')); }

TEST(StreamEdit, EachEditChangesItsElementAloneAndThePicturesStayTheSame) {
  if (!test::HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
  const TStream stream = EditStream();
  if (stream.Path.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  ASSERT_NE(Tree(stream.Path, stream.BufferingPeriod).size(), 0u);
  const std::vector<std::string> pictures = PictureMd5s(stream.Path);
  ASSERT_EQ(pictures.size(), 10u);
  // num_units_in_tick (1, in 32 bits) spans a 00 00 03: its place runs 8 bits
  // further in the file than its length.
  const std::string csv = Cli("tree " + stream.Path + " --index 0 --format csv").Said;
  ASSERT_NE(csv.find(",num_units_in_tick,1,114,32\n"), std::string::npos) << csv;
  ASSERT_NE(csv.find(",time_scale,50 [25 fps],154,32\n"), std::string::npos) << csv;
  struct TCase {
    size_t Offset;
    std::vector<std::string> Sets;
    std::vector<std::string> Expected;  // the changed lines of the unit's tree, trimmed, where given
  };
  const TCase cases[] = {
      {stream.Sps, {"level_idc=40"}, {"level_idc                                        : 40 [Level 4.0] (8 bits)"}},
      // A VUI field whose code grows from 1 to 3 bits: the rest of the SPS moves.
      {stream.Sps, {"max_bytes_per_pic_denom=2"}, {}},
      {stream.Sps, {"num_units_in_tick=2"}, {}},
      {stream.Sps, {"level_idc=41", "max_dec_frame_buffering=5"}, {}},
      {stream.BufferingPeriod, {"initial_cpb_removal_delay[0]=90000"}, {}},
      {stream.RecoveryPoint, {"exact_match_flag=1"}, {}},
      // ue(v) 0 to 5 on a CABAC IDR slice: one bit becomes five, the
      // cabac_alignment_one_bit run takes it up and the slice data move whole.
      {stream.Idr, {"idr_pic_id=5"}, {}},
  };
  const fs::path folder = test::FreshFolder("stream-edit");
  int n = 0;
  for (const TCase& c : cases) {
    std::string sets;
    for (const std::string& set : c.Sets) sets += " --set " + set;
    SCOPED_TRACE(FormatOffset(static_cast<int64_t>(c.Offset)) + sets);
    const std::string out = (folder / ("edited" + std::to_string(n++) + ".264")).string();
    const test::TCliRun run =
        Cli("edit " + stream.Path + " --offset " + FormatOffset(static_cast<int64_t>(c.Offset)) + sets + " " + out);
    ASSERT_EQ(run.Status, 0) << run.Said;
    const std::vector<std::string> changed = Changed(Tree(stream.Path, c.Offset), Tree(out, c.Offset));
    ASSERT_EQ(changed.size(), c.Sets.size());
    for (size_t i = 0; i < changed.size(); ++i) {
      const std::string name = c.Sets[i].substr(0, c.Sets[i].find('='));
      const std::string value = c.Sets[i].substr(c.Sets[i].find('=') + 1);
      EXPECT_EQ(Trimmed(changed[i]).rfind(name + " ", 0), 0u) << changed[i];
      EXPECT_NE(changed[i].find(": " + value + " "), std::string::npos) << changed[i];
      if (!c.Expected.empty()) EXPECT_EQ(Trimmed(changed[i]), c.Expected[i]);
    }
    EXPECT_EQ(PictureMd5s(out), pictures);
  }
  // The edited IDR slice is longer by a byte or the same length, its data unchanged.
  const std::string out = (folder / "idr.264").string();
  ASSERT_EQ(Cli("edit " + stream.Path + " --offset " + FormatOffset(static_cast<int64_t>(stream.Idr)) +
                " --set idr_pic_id=5 " + out)
                .Status,
            0);
  const std::vector<uint8_t> before = test::ReadWholeFile(stream.Path);
  const std::vector<uint8_t> after = test::ReadWholeFile(out);
  EXPECT_LE(after.size() - before.size(), 1u);
  EXPECT_TRUE(std::equal(before.end() - 1000, before.end(), after.end() - 1000));
}

TEST(StreamEdit, EditsThatWouldChangeWhatIsReadAreRefusedWithTheirReasons) {
  const TStream stream = EditStream();
  if (stream.Path.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const fs::path folder = test::FreshFolder("stream-edit-refused");
  struct TCase {
    size_t Offset;
    std::string Set;
    std::string Said;
  };
  const TCase cases[] = {
      {stream.Sps, "vui_parameters_present_flag=0",
       "vui_parameters_present_flag = 0 is refused: vui_parameters ( ) would no longer be read"},
      {stream.Sps, "aspect_ratio_info_present_flag=0",
       "aspect_ratio_info_present_flag = 0 is refused: overscan_info_present_flag would be read in place of "
       "aspect_ratio_idc"},
      {stream.Sps, "pic_order_cnt_type=1", "pic_order_cnt_type selects the syntax of what follows it"},
      {stream.Idr, "slice_type=0", "slice_type selects the syntax of what follows it"},
      {stream.Sps, "level_idc=300", "level_idc = 300 is out of range: it takes 0..255"},
      {stream.Sps, "log2_max_mv_length_horizontal=16",
       "log2_max_mv_length_horizontal = 16 is out of range: it takes 0..15"},
      {stream.RecoveryPoint, "recovery_frame_cnt=3", "the SEI message's payloadSize would change"},
      {stream.Sps, "time_scale=x", "--set needs NAME=VALUE with a number"},
      {stream.Sps, "seq_parameter_set_data( )=1", "has no element seq_parameter_set_data( )"},
      {stream.Sps, "no_such_element=1", "has no element no_such_element"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Set);
    const std::string out = (folder / "refused.264").string();
    const test::TCliRun run = Cli("edit " + stream.Path + " --offset " + FormatOffset(static_cast<int64_t>(c.Offset)) +
                                  " --set '" + c.Set + "' " + out);
    EXPECT_NE(run.Status, 0);
    EXPECT_NE(run.Said.find(c.Said), std::string::npos) << run.Said;
    EXPECT_FALSE(fs::exists(out));
  }
  // Never over the input.
  const test::TCliRun self = Cli("edit " + stream.Path + " --index 0 --set level_idc=40 " + stream.Path);
  EXPECT_NE(self.Status, 0);
}

}  // namespace
}  // namespace velarin
