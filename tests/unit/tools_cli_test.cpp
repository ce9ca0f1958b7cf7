// velarin-cli remove and extract, checked against ffmpeg: removing SEI, AUD
// or the repeated parameter sets of an x264 stream changes no decoded frame,
// and the removed units are gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "fixtures.h"
#include "nal_split.h"

namespace velarin {
namespace {
namespace fs = std::filesystem;

int Cli(const std::string& Arguments, std::string* Output = nullptr) {
  return test::RunCommand(std::string(VELARIN_CLI_PATH) + " " + Arguments + " 2>&1", Output);
}

std::string FrameMd5(const std::string& Path) {
  std::string out;
  test::RunCommand("ffmpeg -v error -f h264 -i '" + Path + "' -f framemd5 - 2>&1 | grep -v '^#'", &out);
  return out;
}

// nal_unit_type -> count of the units in the packets (not the extradata ffmpeg
// copies out of the first one), as ffmpeg's own parser reads the stream.
std::map<int, int> NALTypeCounts(const std::string& Path) {
  std::string out;
  test::RunCommand(
      "ffmpeg -hide_banner -f h264 -i '" + Path +
          "' -c copy -bsf:v trace_headers -f null - 2>&1 | awk '/\\] Packet:/ {p = 1} p && / nal_unit_type / "
          "{print $NF}'",
      &out);
  std::map<int, int> counts;
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    ++counts[std::stoi(out.substr(at, end - at))];
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return counts;
}

int DecodedFrames(const std::string& Path) {
  std::string out;
  test::RunCommand(
      "ffprobe -v error -f h264 -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
      "-of csv=p=0 '" +
          Path + "'",
      &out);
  return out.empty() ? -1 : std::stoi(out);
}

std::string OutputPath(const std::string& Name) { return fs::path(test::WriteFixture(Name, {})).string(); }

TEST(ToolsCli, RemoveKeepsEveryDecodedFrameOfAnX264Stream) {
  const std::string stream =
      test::X264Stream("tools-sei-aud.264",
                       "--aud --nal-hrd vbr --vbv-maxrate 2000 --vbv-bufsize 2000 --bitrate 1500 --pic-struct "
                       "--keyint 12 --bframes 2",
                       60);
  if (stream.empty() || !test::HaveProgram("ffprobe")) GTEST_SKIP() << "x264, ffmpeg or ffprobe not installed";
  const std::map<int, int> before = NALTypeCounts(stream);
  ASSERT_GT(before.count(6) ? before.at(6) : 0, 60) << "x264 wrote no SEI per picture";
  ASSERT_EQ(before.count(9) ? before.at(9) : 0, 60);
  ASSERT_GT(before.count(7) ? before.at(7) : 0, 1) << "x264 repeated no SPS";
  const std::string reference = FrameMd5(stream);
  ASSERT_FALSE(reference.empty());
  EXPECT_EQ(DecodedFrames(stream), 60);

  struct Case {
    const char* type;
    int nalType;
    int kept;
  };
  for (const Case& c : {Case{"sei", 6, 0}, Case{"aud", 9, 0}, Case{"sps", 7, 1}, Case{"pps", 8, 1}}) {
    const std::string out = OutputPath(std::string("tools-no-") + c.type + ".264");
    std::string said;
    ASSERT_EQ(Cli("remove --type " + std::string(c.type) + " " + stream + " " + out, &said), 0) << said;
    EXPECT_EQ(FrameMd5(out), reference) << c.type;
    EXPECT_EQ(DecodedFrames(out), 60) << c.type;
    std::map<int, int> expected = before;
    expected[c.nalType] = c.kept;
    if (c.kept == 0) expected.erase(c.nalType);
    EXPECT_EQ(NALTypeCounts(out), expected) << c.type;
  }

  const std::string noP = OutputPath("tools-no-non-idr.264");
  ASSERT_EQ(Cli("remove --type non-idr " + stream + " " + noP), 0);
  const std::map<int, int> idrOnly = NALTypeCounts(noP);
  EXPECT_EQ(idrOnly.count(1), 0u);
  EXPECT_EQ(idrOnly.at(5), before.at(5));
  EXPECT_EQ(DecodedFrames(noP), before.at(5));
}

TEST(ToolsCli, ExtractWritesTheUnitAtTheOffset) {
  const std::string stream = test::X264Stream("tools-extract.264", "--keyint 10", 10);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const std::vector<uint8_t> bytes = test::ReadWholeFile(stream);
  // The second unit: from the second start code to the third.
  const std::vector<test::TNALSpan> units = test::SplitNALUnits(bytes);
  ASSERT_GE(units.size(), 3u);
  char offset[32];
  std::snprintf(offset, sizeof offset, "0x%zX", units[1].Offset);
  const std::string out = OutputPath("tools-unit.264");
  std::string said;
  ASSERT_EQ(Cli("extract " + stream + " --offset " + offset + " " + out, &said), 0) << said;
  EXPECT_EQ(test::ReadWholeFile(out), std::vector<uint8_t>(bytes.begin() + units[1].Offset, bytes.begin() + units[1].End));
}

TEST(ToolsCli, RefusesBadRequestsAndNeverTouchesTheInput) {
  const std::vector<uint8_t> bytes{0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x06, 0x05};
  const std::string input = test::WriteFixture("tools-cli-input.264", bytes);
  const std::string link = input + ".link";
  fs::remove(link);
  fs::create_symlink(input, link);
  const std::string out = OutputPath("tools-cli-out.264");
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"remove " + input + " " + out, "remove needs --type"},
      {"remove --type idr " + input + " " + out, "remove needs --type"},
      {"remove --type sei " + input, "remove needs --type"},
      {"remove --type sei " + input + " " + input, "is the input file itself"},
      {"remove --type sei " + input + " " + link, "is the input file itself"},
      {"remove --type sei /nonexistent.264 " + out, "file not found"},
      {"remove --type sei " + input + " /nonexistent/out.264", "cannot write /nonexistent/out.264"},
      {"extract " + input + " --force --offset 0x5 " + out, "no NAL unit starts at offset"},
      {"extract " + input + " --force " + out, "extract needs"},
      {"nals " + input + " " + out, "unexpected argument"},
  };
  for (const Case& c : cases) {
    std::string said;
    EXPECT_NE(Cli(c.arguments, &said), 0) << c.arguments;
    EXPECT_NE(said.find(c.message), std::string::npos) << c.arguments << " said: " << said;
    EXPECT_EQ(test::ReadWholeFile(input), bytes) << c.arguments;
  }
  std::string said;
  ASSERT_EQ(Cli("remove --type sei " + input + " " + out, &said), 0) << said;
  EXPECT_EQ(test::ReadWholeFile(out), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 11));
}

}  // namespace
}  // namespace velarin
