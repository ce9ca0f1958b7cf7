// The command-line program, run as a user runs it.
#include <gtest/gtest.h>

#include <sstream>

#include "fixtures.h"
#include "nal_split.h"

namespace velarin {
namespace {

struct TRun {
  int status;
  std::string out;
};

TRun Cli(const std::string& Arguments, bool KeepStderr = false) {
  TRun run;
  run.status = test::RunCommand(std::string(VELARIN_CLI_PATH) + " " + Arguments + (KeepStderr ? " 2>&1" : " 2>/dev/null"),
                                &run.out);
  return run;
}

int Lines(const std::string& Text) { return static_cast<int>(std::count(Text.begin(), Text.end(), '\n')); }

TEST(Cli, BadInputGivesAMessageAndAFailingStatus) {
  const std::string garbage = test::WriteFixture("garbage.bin", std::vector<uint8_t>(5000, 0x5A));
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"summary /nonexistent/file.264", "file not found"},
      {"nals /tmp", "is a folder"},
      {"frames " + garbage, "This is not a valid AVC/H.264 video stream."},
      {"summary", "usage"},
      {"explode " + garbage, "unknown command"},
      {"page " + garbage + " --rows 0", "--rows"},
      {"tree " + garbage + " --force --offset 0x10", "no NAL unit starts at offset"},
      {"nals " + garbage + " --format yaml", "unknown format"},
  };
  for (const auto& c : cases) {
    const TRun run = Cli(c.arguments, true);
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.arguments << " said: " << run.out;
  }
}

TEST(Cli, ReportsOnAnX264Stream) {
  const std::string stream = test::X264Stream("cli.264", "--keyint 10 --bframes 2 --slices 2 --aud", 30);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const TRun probe = Cli("probe " + stream);
  EXPECT_EQ(probe.status, 0);
  EXPECT_NE(probe.out.find("H.264 elementary stream"), std::string::npos);

  const TRun summary = Cli("summary " + stream);
  ASSERT_EQ(summary.status, 0);
  EXPECT_NE(summary.out.find("Frames: 30 "), std::string::npos) << summary.out;
  EXPECT_NE(summary.out.find("GOPs: 3"), std::string::npos) << summary.out;

  const TRun nals = Cli("nals " + stream + " --format csv");
  ASSERT_EQ(nals.status, 0);
  // A header line, then one line per unit of a plain start-code split.
  const auto bytes = test::ReadWholeFile(stream);
  const int units = static_cast<int>(test::SplitNALUnits(bytes).size());
  EXPECT_EQ(Lines(nals.out), 1 + units) << nals.out.substr(0, 400);
  EXPECT_GE(units, 30 + 60 + 3);
  EXPECT_EQ(nals.out.rfind("Offset,Length,Start Code & NAL,NAL Type,Info\n", 0), 0u);
  EXPECT_NE(nals.out.find(",Sequence parameter set,"), std::string::npos);

  const TRun frames = Cli("frames " + stream + " --format json");
  ASSERT_EQ(frames.status, 0);
  EXPECT_EQ(std::count(frames.out.begin(), frames.out.end(), '{'), 30);

  const TRun page = Cli("page " + stream + " --at 0 --rows 5");
  ASSERT_EQ(page.status, 0);
  EXPECT_EQ(Lines(page.out), 6);

  const TRun found = Cli("find " + stream + " --type 5 --from 1");
  EXPECT_EQ(found.status, 0);
  EXPECT_NE(found.out.find("Coded slice of an IDR picture"), std::string::npos) << found.out;

  const TRun tree = Cli("tree " + stream + " --index 1");
  ASSERT_EQ(tree.status, 0);
  EXPECT_NE(tree.out.find("seq_parameter_set_data( )"), std::string::npos) << tree.out;
}

}  // namespace
}  // namespace velarin
