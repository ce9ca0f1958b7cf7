// The timeline, hrd and bitrate commands, run as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "fixtures.h"

namespace velarin {
namespace {

using test::Cli;
using test::Lines;

TEST(AnalysisCli, TablesInEveryFormat) {
  const std::string stream = test::X264Stream(
      "cli-hrd.264", "--bitrate 320 --vbv-maxrate 320 --vbv-bufsize 640 --nal-hrd vbr --bframes 2", 20);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";

  const test::TCliRun csv = Cli("timeline " + stream + " --format csv");
  ASSERT_EQ(csv.Status, 0) << csv.Said;
  const std::vector<std::string> rows = Lines(csv.Said);
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ(
      rows[0].rfind("decode_order,display_order,offset,size,structure,slice_types,nal_ref_idc,idr,frame_num,poc,", 0),
      0u)
      << rows[0];
  EXPECT_NE(rows[0].find(",qp_min,qp_avg,qp_max,dts,pts,"), std::string::npos);
  EXPECT_EQ(rows[1].rfind("0,0,0,", 0), 0u) << rows[1];

  const test::TCliRun json = Cli("timeline " + stream + " --format json");
  ASSERT_EQ(json.Status, 0);
  EXPECT_EQ(std::count(json.Said.begin(), json.Said.end(), '{'), 20);
  EXPECT_NE(json.Said.find("\"display_order\""), std::string::npos);

  const test::TCliRun text = Cli("timeline " + stream);
  ASSERT_EQ(text.Status, 0);
  EXPECT_EQ(Lines(text.Said).size(), 21u);

  const test::TCliRun hrd = Cli("hrd " + stream + " --format csv");
  ASSERT_EQ(hrd.Status, 0) << hrd.Said;
  const std::vector<std::string> hrdRows = Lines(hrd.Said);
  ASSERT_EQ(hrdRows.size(), 21u);
  EXPECT_EQ(hrdRows[1].rfind("NAL 0,320000,640000,0,0,", 0), 0u) << hrdRows[1];
  EXPECT_EQ(hrd.Said.find("underflow"), std::string::npos);
  EXPECT_EQ(hrd.Said.find("overflow"), std::string::npos);

  const test::TCliRun bitrate = Cli("bitrate " + stream + " --window 0.5 --format csv");
  ASSERT_EQ(bitrate.Status, 0) << bitrate.Said;
  EXPECT_EQ(Lines(bitrate.Said).size(), 21u);
  EXPECT_NE(bitrate.Said.find(",320000,stream"), std::string::npos) << bitrate.Said;
}

// The window of bitrate: from a millisecond to an hour. Outside it the rates
// mean nothing (1e-300 s gave 300-digit rates) and the command says so.
TEST(AnalysisCli, BitrateWindowFromAMillisecondToAnHour) {
  const std::string stream = test::X264Stream("cli-window.264", "--bitrate 320", 5);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const std::pair<const char*, int> cases[] = {
      {"0.001", 0},  {"1e-3", 0},  {"3600", 0}, {"0.0009", 2}, {"1e-300", 2}, {"0", 2},  {"-1", 2},
      {"3600.5", 2}, {"1e308", 2}, {"inf", 2},  {"nan", 2},    {"", 2},       {"1s", 2},
  };
  for (const auto& [window, status] : cases) {
    const test::TCliRun run = Cli("bitrate " + stream + " --format csv --window '" + window + "'");
    EXPECT_EQ(run.Status, status) << window << ": " << run.Said;
    if (status == 0) {
      EXPECT_EQ(Lines(run.Said).size(), 6u) << window << ": " << run.Said;
    } else {
      EXPECT_EQ(run.Said, "velarin-cli: --window must be a number of seconds from 0.001 to 3600\n") << window;
    }
  }
}

TEST(AnalysisCli, BadInputFails) {
  const std::string garbage = test::WriteFixture("analysis-garbage.bin", std::vector<uint8_t>(3000, 0x5A));
  for (const std::string& arguments :
       {std::string("timeline /nonexistent.264"), "hrd " + garbage, "bitrate " + garbage + " --force --window 0",
        "bitrate " + garbage + " --force --window abc"}) {
    const test::TCliRun run = Cli(arguments);
    EXPECT_NE(run.Status, 0) << arguments << ": " << run.Said;
    EXPECT_FALSE(run.Said.empty()) << arguments;
  }
}

}  // namespace
}  // namespace velarin
