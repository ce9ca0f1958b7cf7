// The mbs command and the timeline's macroblock columns, run as a user runs them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "csv_table.h"
#include "fixtures.h"
#include "nal_split.h"
#include "partitioned_stream.h"

namespace velarin {
namespace {

struct TRun {
  int status;
  std::string out;
};

// Standard output alone (Messages false) or with standard error after it.
TRun Cli(const std::string& Arguments, bool Messages = false) {
  TRun run;
  run.status = test::RunCommand(std::string(VELARIN_CLI_PATH) + " " + Arguments + (Messages ? " 2>&1" : " 2>/dev/null"),
                                &run.out);
  return run;
}

using test::Csv;
using test::TTable;

std::string Kind(const std::string& MbType) {
  if (MbType == "P_Skip" || MbType == "B_Skip") return "skip";
  if (MbType == "B_Direct_16x16") return "direct";
  if (MbType.rfind("I_", 0) == 0 || MbType == "SI") return "intra";
  return "inter";
}

// 176x144: 99 macroblocks a picture.
std::string Stream() { return test::X264Stream("mbs-cli.264", "--bframes 2 --keyint 6", 12, "176x144"); }

TEST(MacroblockCli, EveryPictureCodesEachMacroblockOnceAndTheTimelineCountsThem) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const TRun mbs = Cli("mbs " + stream + " --format csv");
  ASSERT_EQ(mbs.status, 0) << mbs.out;
  EXPECT_EQ(mbs.out.substr(0, mbs.out.find('\n')),
            "picture,slice,mb_addr,x,y,field,mb_type,sub_mb_types,qp,cbp,transform_8x8,bits");
  const TTable rows = Csv(mbs.out);
  ASSERT_EQ(rows.size(), 12u * 99u);
  std::map<std::string, std::set<int>> addresses;
  std::map<std::string, std::map<std::string, int>> kinds;
  for (const auto& r : rows) {
    const int addr = std::stoi(r.at("mb_addr"));
    EXPECT_TRUE(addresses[r.at("picture")].insert(addr).second) << "picture " << r.at("picture") << " mb " << addr;
    EXPECT_EQ(std::stoi(r.at("x")) + 11 * std::stoi(r.at("y")), addr);
    EXPECT_EQ(r.at("field"), "0");
    const int qp = std::stoi(r.at("qp"));
    EXPECT_TRUE(qp >= 0 && qp <= 51) << qp;
    // Four sub types exactly for the 8x8 types, none otherwise.
    const bool eight = r.at("mb_type") == "P_8x8" || r.at("mb_type") == "B_8x8" || r.at("mb_type") == "P_8x8ref0";
    EXPECT_EQ(std::count(r.at("sub_mb_types").begin(), r.at("sub_mb_types").end(), ' '), eight ? 3 : 0);
    ++kinds[r.at("picture")][Kind(r.at("mb_type"))];
  }
  EXPECT_EQ(addresses.size(), 12u);
  bool anySkip = false, anyInter = false;

  const TRun timeline = Cli("timeline " + stream + " --format csv");
  ASSERT_EQ(timeline.status, 0) << timeline.out;
  const TTable pictures = Csv(timeline.out);
  ASSERT_EQ(pictures.size(), 12u);
  for (const auto& p : pictures) {
    auto& k = kinds[p.at("decode_order")];
    EXPECT_EQ(p.at("intra_mbs"), std::to_string(k["intra"])) << p.at("decode_order");
    EXPECT_EQ(p.at("inter_mbs"), std::to_string(k["inter"])) << p.at("decode_order");
    EXPECT_EQ(p.at("skip_mbs"), std::to_string(k["skip"])) << p.at("decode_order");
    EXPECT_EQ(p.at("direct_mbs"), std::to_string(k["direct"])) << p.at("decode_order");
    anySkip = anySkip || k["skip"] > 0;
    anyInter = anyInter || k["inter"] > 0;
  }
  EXPECT_TRUE(anySkip && anyInter) << "the fixture should have skipped and inter macroblocks";
}

// The slice asked for is read alone; the slices before it are only
// numbered, so its picture and slice numbers must be those of the whole
// listing, in a stream of one slice a picture and in one of three.
TEST(MacroblockCli, OneSliceByIndexOrOffset) {
  const std::string single = Stream();
  if (single.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const std::string sliced = test::X264Stream("mbs-sliced.264", "--slices 3 --bframes 2", 9, "176x144");
  ASSERT_FALSE(sliced.empty());
  // Its P slices in partitions A, B and C: the walk must take B and C after A.
  const std::string baseline =
      test::X264Stream("mbs-partition-source.264", "--profile baseline --slices 3 --qp 30", 9, "176x144");
  ASSERT_FALSE(baseline.empty());
  const std::string partitioned =
      test::WriteFixture("mbs-partitioned.264", test::JoinUnits(test::PartitionSlices(test::ReadWholeFile(baseline))));
  for (const std::string& stream : {single, sliced, partitioned}) {
    SCOPED_TRACE(stream);
    const std::vector<uint8_t> bytes = test::ReadWholeFile(stream);
    const std::vector<test::TNALSpan> units = test::SplitNALUnits(bytes);
    // The last P or B slice of the stream, or partition A.
    size_t index = units.size();
    for (size_t i = 0; i < units.size(); ++i)
      if (units[i].Type == 1 || units[i].Type == 2) index = i;
    ASSERT_LT(index, units.size());
    const TRun byIndex = Cli("mbs " + stream + " --index " + std::to_string(index) + " --format csv");
    ASSERT_EQ(byIndex.status, 0) << byIndex.out;
    const TTable rows = Csv(byIndex.out);
    ASSERT_FALSE(rows.empty());
    if (stream != single) {
      EXPECT_EQ(rows.front().at("slice"), "2");
    } else {
      EXPECT_EQ(rows.size(), 99u);
    }
    const TRun all = Cli("mbs " + stream + " --format csv");
    ASSERT_EQ(all.status, 0);
    TTable same;
    for (const auto& r : Csv(all.out))
      if (r.at("picture") == rows.front().at("picture") && r.at("slice") == rows.front().at("slice")) same.push_back(r);
    EXPECT_EQ(same, rows);
    char offset[32];
    std::snprintf(offset, sizeof offset, "0x%zX", units[index].Offset);
    const TRun byOffset = Cli("mbs " + stream + " --offset " + offset + " --format csv");
    EXPECT_EQ(byOffset.status, 0);
    EXPECT_EQ(byOffset.out, byIndex.out);
  }
}

TEST(MacroblockCli, BadInputFails) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  std::vector<uint8_t> bytes = test::ReadWholeFile(stream);
  const std::vector<test::TNALSpan> units = test::SplitNALUnits(bytes);
  // The second slice of the stream cut to half its length: its data end early.
  size_t slices = 0, cut = 0;
  for (const test::TNALSpan& u : units)
    if ((u.Type == 1 || u.Type == 5) && ++slices == 2) cut = (u.Offset + u.End) / 2;
  ASSERT_GT(cut, 0u);
  const std::vector<uint8_t> first(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
  const std::string truncated = test::WriteFixture("mbs-cut.264", first);

  struct TCase {
    std::string Arguments;
    int Status;
    std::string Message;
  };
  const TCase cases[] = {
      {"mbs " + stream + " --index 1 --offset 0x0", 2, "at most one of --offset 0xHEX and --index N"},
      {"mbs " + stream + " --index 0", 1, "is not a coded slice"},
      {"mbs " + truncated, 1, "stops at macroblock"},
      {"mbs " + stream + ".missing", 1, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments);
    const TRun run = Cli(c.Arguments, true);
    EXPECT_EQ(run.status, c.Status) << run.out;
    EXPECT_NE(run.out.find(c.Message), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace velarin
