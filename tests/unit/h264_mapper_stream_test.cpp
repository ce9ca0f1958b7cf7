// The indexer over real streams: the conformance streams and an x264 stream
// generated here, compared unit by unit with a plain split of the whole file and
// with counts from independent tools; and stopping an indexer mid-scan.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "h264_mapper_test_util.h"
#include "index/window_scanner.h"

namespace velarin::test {
namespace {

namespace fs = std::filesystem;

std::map<int32_t, int> CountByType(const std::vector<TH264Map>& units) {
  std::map<int32_t, int> counts;
  for (const TH264Map& u : units) ++counts[u.NALUnitType];
  return counts;
}

// Counts as H.264's byte-stream reading does, which gives a start code that is
// directly followed by 00 00 00 or 00 00 01 an empty NAL unit (the start-code
// rule makes that zero a header byte of type 0).
std::map<int32_t, int> CountNonEmptyByType(const std::vector<TH264Map>& units, const std::vector<uint8_t>& bytes) {
  std::map<int32_t, int> counts;
  for (const TH264Map& u : units) {
    const size_t h = static_cast<size_t>(u.Offset + u.NALByteIdx);
    if (h + 2 < bytes.size() && bytes[h] == 0 && bytes[h + 1] == 0 && bytes[h + 2] <= 1) continue;
    ++counts[u.NALUnitType];
  }
  return counts;
}

// "NAL types 1:599 5:15 7:3 8:3" from the note column of the stream manifest.
std::map<std::string, std::map<int32_t, int>> ManifestCounts(const fs::path& manifest) {
  std::map<std::string, std::map<int32_t, int>> result;
  std::ifstream in(manifest);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string col; std::getline(ss, col, '\t');) cols.push_back(col);
    if (cols.size() < 7) continue;
    const size_t at = cols[6].find("NAL types ");
    if (at == std::string::npos) continue;
    // Tokens "type:count", a type sometimes with a note: "20(mvc):1".
    std::stringstream types(cols[6].substr(at + 10));
    std::map<int32_t, int> counts;
    for (std::string token; types >> token;) {
      const size_t colon = token.find(':');
      if (colon == std::string::npos || token.empty() || !std::isdigit(static_cast<unsigned char>(token[0]))) break;
      counts[std::stoi(token)] = std::stoi(token.substr(colon + 1));
    }
    result[cols[1]] = counts;
  }
  return result;
}

std::vector<TH264Map> Index(const std::string& path, int32_t window) {
  TH264MapperThread mapper(window);
  EXPECT_TRUE(mapper.SetH264MapperFile(path, 0, 0));
  EXPECT_TRUE(WaitFinished(mapper));
  return MapOf(mapper);
}

// Every few units, the direct scans from a unit give its neighbours in the map.
void ExpectNeighbourScans(const std::string& path, const std::vector<TH264Map>& units) {
  TH264MapperThread mapper(65536);
  ASSERT_TRUE(mapper.SetH264MapperFile(path, 0, 0));
  const size_t step = std::max<size_t>(1, units.size() / 40);
  for (size_t i = 0; i < units.size(); i += step) {
    TH264Map found;
    ASSERT_TRUE(mapper.FindH264NextNALUnit(units[i].Offset, found, true, -1));
    ASSERT_TRUE(SameUnit(found, units[i])) << found << " vs " << units[i];
    if (i + 1 < units.size()) {
      ASSERT_TRUE(mapper.FindH264NextNALUnit(units[i].Offset, found, false, -1));
      ASSERT_TRUE(SameUnit(found, units[i + 1])) << found << " vs " << units[i + 1];
    }
    if (i > 0 && units[i].Offset - units[i - 1].Offset < 30000) {
      ASSERT_TRUE(mapper.FindH264PrevNALUnit(units[i].Offset, found, false, -1));
      ASSERT_TRUE(SameUnit(found, units[i - 1])) << found << " vs " << units[i - 1];
    }
  }
}

TEST(H264MapperStreams, ConformanceStreamsEqualThePlainSplit) {
  const char* root = std::getenv("VELARIN_STREAMS");
  if (root == nullptr || !fs::is_directory(fs::path(root) / "avc")) GTEST_SKIP() << "VELARIN_STREAMS/avc is absent";
  const auto manifest = ManifestCounts(fs::path(root) / "MANIFEST.tsv");
  int streams = 0, counted = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(root) / "avc")) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    const std::vector<TH264Map> plain = PlainSplit(bytes);
    const std::vector<TH264Map> map = Index(path, TWindowScanner::kDefaultWindowSize);
    ExpectSameUnits(map, plain, "20 MiB window");
    ExpectSameUnits(Index(path, 4096), plain, "4 KiB window");
    const auto it = manifest.find(name);
    if (it != manifest.end()) {
      EXPECT_EQ(CountNonEmptyByType(map, bytes), it->second) << "NAL unit counts of the manifest";
      ++counted;
    }
    ExpectNeighbourScans(path, map);
    ++streams;
  }
  EXPECT_GT(streams, 0);
  if (!manifest.empty()) {
    EXPECT_GT(counted, 0);
  }
  RecordProperty("streams", streams);
  RecordProperty("counted", counted);
}

int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    ::pclose(pipe);
  }
  return out;
}

// 60 frames of 320x240 in two slices each, an IDR every 25 frames.
TEST(H264MapperStreams, X264StreamAgainstPlainSplitAndFfprobe) {
  if (RunShell("command -v x264 >/dev/null && command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0) {
    GTEST_SKIP() << "x264, ffmpeg or ffprobe is missing";
  }
  const char* fixtures = std::getenv("VELARIN_FIXTURES");
  const fs::path dir = fixtures != nullptr ? fs::path(fixtures) : fs::temp_directory_path();
  fs::create_directories(dir);
  const std::string out = (dir / ("index_x264_" + std::to_string(::getpid()) + ".264")).string();
  ASSERT_EQ(RunShell("ffmpeg -v error -f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 60 -pix_fmt yuv420p -f "
                     "yuv4mpegpipe - | x264 --quiet --demuxer y4m --slices 2 --keyint 25 -o '" +
                     out + "' - 2>/dev/null"),
            0);
  const std::string pict_types =
      Output("ffprobe -v error -select_streams v:0 -show_entries frame=pict_type -of csv=p=0 '" + out + "'");

  TH264MapperThread mapper;
  ASSERT_TRUE(mapper.SetH264MapperFile(out, 0, 0));
  ASSERT_TRUE(WaitFinished(mapper));
  const std::vector<TH264Map> map = MapOf(mapper);
  ExpectSameUnits(map, PlainSplit(ReadWholeFile(out)), "x264 stream");

  std::map<char, int> want;  // frames per picture type, as ffprobe decodes them
  for (char c : pict_types) {
    if (c == 'I' || c == 'P' || c == 'B') ++want[c];
  }
  ASSERT_EQ(want['I'] + want['P'] + want['B'], 60) << pict_types;
  const auto counts = CountByType(map);
  EXPECT_EQ(counts.at(1) + counts.at(5), 2 * 60) << "two slices per frame";
  EXPECT_EQ(counts.at(5), 2 * want['I']) << "every I frame is an IDR picture here";

  std::vector<TH264FrameRecord> frames;
  ASSERT_TRUE(mapper.GetH264FramesList(frames));
  ASSERT_TRUE(mapper.FramesListReady());
  std::map<char, int> got;
  for (const TH264FrameRecord& f : frames) ++got[f.FrameType == 0 ? 'I' : f.FrameType == 1 ? 'P' : 'B'];
  EXPECT_EQ(got, want);
  int64_t covered = 0;
  for (const TH264FrameRecord& f : frames) covered += f.FrameSize;
  EXPECT_EQ(frames.front().Offset, map.front().Offset);
  EXPECT_EQ(frames.front().Offset + covered, map.back().Offset + map.back().NALUnitSize);

  std::vector<TH264GOPRecord> gops;
  ASSERT_TRUE(mapper.GetH264GOPsList(gops));
  ASSERT_TRUE(mapper.GOPsListReady());
  EXPECT_EQ(static_cast<int>(gops.size()), want['I']);
  int frames_in_gops = 0;
  for (const TH264GOPRecord& g : gops) frames_in_gops += g.FrameCount;
  EXPECT_EQ(frames_in_gops, 60);
  std::remove(out.c_str());
}

// Destroying an indexer mid-scan joins its thread; what it mapped until then is
// a valid prefix of the map.
TEST(H264MapperStreams, StopMidScan) {
  const size_t units = 4 << 20;
  std::vector<uint8_t> bytes;
  bytes.reserve(units * 5);
  for (size_t i = 0; i < units; ++i) bytes.insert(bytes.end(), {0, 0, 1, 0x09, 0xF0});
  TTempFile file(bytes);
  bytes = {};
  auto mapper = std::make_unique<TH264MapperThread>();
  ASSERT_TRUE(mapper->SetH264MapperFile(file.path(), 0, 0));
  while (mapper->MapCount() == 0 && !mapper->Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int64_t seen = mapper->MapCount();
  for (int64_t i = 0; i < seen; ++i) {
    TH264Map m;
    ASSERT_TRUE(mapper->MapRecord(i, m));
    ASSERT_TRUE(SameUnit(m, TH264Map{5 * i, 3, 9, 5, -1, -1})) << m;
  }
  mapper.reset();  // must return: the stop request is seen within one step

  // Stopping in a long stretch without start codes (a sparse file of zeros).
  const std::string sparse = file.path() + ".zeros";
  { std::ofstream(sparse, std::ios::binary); }
  fs::resize_file(sparse, std::uintmax_t{1} << 30);
  {
    TH264MapperThread zeros;
    ASSERT_TRUE(zeros.SetH264MapperFile(sparse, 0, 0));
  }
  std::remove(sparse.c_str());
}

// A unit of more than 2 GiB (a sparse hole of zeros) is recorded once with its
// true size, and the unit after it is found where it begins.
TEST(H264MapperStreams, UnitLongerThanTheSizeField) {
  const std::string path = (fs::temp_directory_path() / ("velarin_index_huge_" + std::to_string(::getpid()))).string();
  const int64_t tail = (int64_t{9} << 28);  // 2.25 GiB
  {
    std::ofstream out(path, std::ios::binary);
    const char head[] = {0, 0, 1, 0x65, static_cast<char>(0x88)};
    out.write(head, sizeof head);
  }
  fs::resize_file(path, static_cast<std::uintmax_t>(tail));
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    const char end[] = {0, 0, 1, 0x68, static_cast<char>(0xCE)};
    out.write(end, sizeof end);
  }
  TH264MapperThread mapper;
  ASSERT_TRUE(mapper.SetH264MapperFile(path, 0, 0));
  ASSERT_TRUE(WaitFinished(mapper));
  const auto map = MapOf(mapper);
  std::remove(path.c_str());
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[0].NALUnitSize, tail - 1);
  EXPECT_EQ(map[0].NALUnitType, 5);
  // The hole's last zero joins 00 00 01 into a four-byte code.
  EXPECT_TRUE(SameUnit(map[1], TH264Map{tail - 1, 4, 8, 6, -1, -1})) << map[1];
}

}  // namespace
}  // namespace velarin::test
