// The mvs command against FFmpeg's own export of the same streams, and its
// choice of one picture and reference indices, run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "csv_table.h"
#include "fixtures.h"
#include "macroblock_fixtures.h"
#include "nal_split.h"
#include "timeline_test_support.h"

namespace velarin::test {
namespace {

using test::Cli;

constexpr int kShownPerStream = 5;

// Lines of Text after its first Skip lines, each cut after its first Columns cells.
std::vector<std::string> Rows(const std::string& Text, int Skip, int Columns) {
  std::vector<std::string> rows;
  std::istringstream in(Text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    if (number++ < Skip || line.empty()) continue;
    size_t cut = 0;
    for (int i = 0; i < Columns && cut != std::string::npos; ++i) cut = line.find(',', cut == 0 ? 0 : cut + 1);
    rows.push_back(line.substr(0, cut));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// FFmpeg's decode order equals the timeline's only when every coded picture is a frame.
bool Progressive(const std::string& Path) {
  const TTimelineRun run(Path);
  return std::all_of(run.Pictures().begin(), run.Pictures().end(),
                     [](const TPictureRecord& p) { return p.Structure == TPictureStructure::Frame; });
}

TEST(MotionVectorsFfmpeg, EveryBlockEqualsFfmpegsExport) {
  int64_t compared = 0;
  ForEachMacroblockStream([&](const std::string& Name, const std::string& Path) {
    if (!Progressive(Path)) {
      std::printf("%s: skipped, it codes fields\n", Name.c_str());
      return;
    }
    std::string ours, theirs;
    ASSERT_EQ(RunCommand(std::string(VELARIN_CLI_PATH) + " mvs '" + Path + "' --format csv", &ours), 0);
    ASSERT_EQ(RunCommand(std::string(VELARIN_FFMPEG_MVS) + " '" + Path + "'", &theirs), 0);
    ASSERT_EQ(ours.substr(0, ours.find('\n')), "picture,list,x,y,w,h,mv_x,mv_y,ref_idx");
    // Without ref_idx, which FFmpeg does not export.
    const std::vector<std::string> a = Rows(ours, 1, 8), b = Rows(theirs, 0, 8);
    std::vector<std::string> onlyOurs, onlyTheirs;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyOurs));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyTheirs));
    for (size_t i = 0; i < onlyOurs.size() && i < kShownPerStream; ++i)
      std::printf("  %s: ours only %s\n", Name.c_str(), onlyOurs[i].c_str());
    for (size_t i = 0; i < onlyTheirs.size() && i < kShownPerStream; ++i)
      std::printf("  %s: FFmpeg's only %s\n", Name.c_str(), onlyTheirs[i].c_str());
    EXPECT_TRUE(onlyOurs.empty() && onlyTheirs.empty())
        << onlyOurs.size() << " blocks of ours and " << onlyTheirs.size() << " of FFmpeg's differ, of " << b.size();
    std::printf("%s: %zu blocks\n", Name.c_str(), a.size());
    compared += static_cast<int64_t>(a.size());
  });
  if (compared == 0) GTEST_SKIP() << "no stream at hand";
}

// Three references, weighted prediction and B pictures: coded reference
// indices above 0, and direct blocks.
std::string Stream() {
  return X264Stream("mvs-cli.264", "--bframes 2 --ref 3 --weightp 2 --direct spatial --keyint 12", 12, "176x144");
}

TEST(MotionVectorCli, OnePictureByIndexOrOffsetIsItsRowsOfTheWholeList) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const test::TCliRun all = Cli("mvs " + stream + " --format csv");
  ASSERT_EQ(all.Status, 0) << all.Said;
  const std::vector<uint8_t> bytes = ReadWholeFile(stream);
  const std::vector<TNALSpan> units = SplitNALUnits(bytes);
  // The fourth coded slice: a B picture after the IDR and two P pictures.
  size_t index = 0;
  for (int slices = 0; index < units.size(); ++index)
    if ((units[index].Type == 1 || units[index].Type == 5) && ++slices == 4) break;
  ASSERT_LT(index, units.size());
  const test::TCliRun one = Cli("mvs " + stream + " --index " + std::to_string(index) + " --format csv");
  ASSERT_EQ(one.Status, 0) << one.Said;
  const TTable rows = Csv(one.Said);
  ASSERT_FALSE(rows.empty());
  const std::string picture = rows.front().at("picture");
  std::string expected = all.Said.substr(0, all.Said.find('\n') + 1);
  std::istringstream in(all.Said);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(picture + ",", 0) == 0) expected += line + "\n";
  EXPECT_EQ(one.Said, expected);
  char offset[32];
  std::snprintf(offset, sizeof offset, "0x%zX", units[index].Offset);
  EXPECT_EQ(Cli("mvs " + stream + " --offset " + offset + " --format csv").Said, one.Said);
}

TEST(MotionVectorCli, ReferenceIndicesFollowTheMacroblockRecords) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const test::TCliRun mvs = Cli("mvs " + stream + " --format csv");
  const test::TCliRun mbs = Cli("mbs " + stream + " --format csv");
  ASSERT_EQ(mvs.Status, 0) << mvs.Said;
  ASSERT_EQ(mbs.Status, 0) << mbs.Said;
  std::map<std::string, std::string> types;  // "picture,x,y" in macroblocks -> mb_type
  for (const auto& r : Csv(mbs.Said)) types[r.at("picture") + "," + r.at("x") + "," + r.at("y")] = r.at("mb_type");
  std::map<std::string, int> seen;
  for (const auto& r : Csv(mvs.Said)) {
    const std::string place = r.at("picture") + "," + std::to_string(std::stoi(r.at("x")) / 16) + "," +
                              std::to_string(std::stoi(r.at("y")) / 16);
    ASSERT_TRUE(types.count(place)) << place;
    const std::string& type = types[place];
    const int ref = std::stoi(r.at("ref_idx"));
    SCOPED_TRACE(place + " " + type);
    if (type.rfind("I", 0) == 0) {
      ADD_FAILURE() << "a vector for an intra macroblock";
    }
    if (type == "P_Skip") {
      EXPECT_EQ(ref, 0);
    }
    if (type == "B_Skip" || type == "B_Direct_16x16") {
      EXPECT_EQ(ref, -1);
    }
    if (type != "B_Skip" && type != "B_Direct_16x16" && type != "B_8x8") {
      EXPECT_GE(ref, 0);
    }
    ++seen[ref < 0 ? "derived" : ref == 0 ? "zero" : "above zero"];
  }
  EXPECT_GT(seen["derived"], 0);
  EXPECT_GT(seen["zero"], 0);
  EXPECT_GT(seen["above zero"], 0) << "the fixture should code indices above 0";
}

TEST(MotionVectorCli, BadChoicesFail) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const struct {
    std::string Arguments;
    int Status;
    const char* Says;
  } kCases[] = {
      {"mvs " + stream + " --index 1 --offset 0x0", 2, "at most one of --offset 0xHEX and --index N"},
      {"mvs " + stream + " --index 0", 1, "is not a coded slice"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Arguments);
    const test::TCliRun run = Cli(c.Arguments);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_NE(run.Said.find(c.Says), std::string::npos) << run.Said;
  }
}

// Streams with damaged slices: the decoder conceals, the slice data reader
// stops early; the vectors, the records and the drawing over them still end
// cleanly, whatever they find.
TEST(MotionVectorCli, DamagedStreamsEndCleanly) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const std::vector<uint8_t> bytes = ReadWholeFile(stream);
  const std::vector<TNALSpan> units = SplitNALUnits(bytes);
  std::vector<uint8_t> flipped = bytes, cut;
  uint32_t state = 7;
  int slices = 0;
  for (const TNALSpan& u : units) {
    if (u.Type != 1 && u.Type != 5) continue;
    // Every slice after the first has bytes of its data changed, the fourth is cut short.
    if (++slices > 1)
      for (size_t at = u.Offset + 8; at < u.End; at += 13) {
        state = state * 1103515245u + 12345u;
        flipped[at] ^= static_cast<uint8_t>(state >> 24);
      }
    if (slices == 4) cut.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>((u.Offset + u.End) / 2));
  }
  ASSERT_FALSE(cut.empty());
  const std::string folder = FreshFolder("mvs-damaged").string();
  for (const auto& [name, data] : {std::pair{"flipped.264", flipped}, std::pair{"cut.264", cut}}) {
    const std::string path = WriteFixture(std::string("mvs-") + name, data);
    for (const std::string& arguments :
         {"mvs " + path + " --format csv", "snapshot " + path + " --index 4 " + folder + "/" + name +
                                               ".png --overlay grid,types,partitions,qp,bits,mv,fields"}) {
      SCOPED_TRACE(arguments);
      const test::TCliRun run = Cli(arguments);
      EXPECT_TRUE(run.Status == 0 || run.Status == 1) << run.Status;
      EXPECT_EQ(run.Said.find("Sanitizer"), std::string::npos) << run.Said.substr(0, 2000);
      EXPECT_EQ(run.Said.find("runtime error"), std::string::npos) << run.Said.substr(0, 2000);
    }
  }
}

}  // namespace
}  // namespace velarin::test
