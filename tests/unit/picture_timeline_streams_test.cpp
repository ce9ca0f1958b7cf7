// The picture timeline against ffmpeg on real streams: the output order of its
// decoder (x264 streams made here, and the conformance streams it decodes) and
// the per-frame QP of x264's verbose log on fixed-QP streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/picture_timeline.h"
#include "timeline_test_support.h"

namespace velarin::test {
namespace {

// A field pair is one output frame: it is named by its first field.
int64_t FrameOf(const std::vector<TPictureRecord>& Pictures, int64_t Index) {
  return Index > 0 && Pictures[Index].SecondField ? Index - 1 : Index;
}

// The frames in our display order, and in ffmpeg's output order (the packet
// position of each frame it outputs, taken to the picture that holds it).
struct TOrders {
  std::vector<int64_t> ours, ffmpeg;
  size_t frames = 0;  // our frames and field pairs
  bool decoded = false;
};

TOrders CompareOrders(const std::string& Path) {
  TOrders o;
  std::string out;
  if (RunCommand("ffprobe -v error -strict strict -select_streams v:0 -show_entries frame=pkt_pos -of csv=p=0 '" +
                     Path + "' 2>/dev/null",
                 &out) != 0)
    return o;
  TTimelineRun run(Path);
  const auto& pictures = run.Pictures();
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    if (line.find("N/A") != std::string::npos) return o;
    o.ffmpeg.push_back(FrameOf(pictures, FindPictureAt(pictures, std::stoll(line))));
  }
  for (const TPictureRecord& p : pictures) o.frames += p.SecondField ? 0 : 1;
  std::vector<size_t> display(pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_GE(pictures[i].DisplayOrder, 0);
    EXPECT_LT(pictures[i].DisplayOrder, static_cast<int64_t>(pictures.size()));
    if (pictures[i].DisplayOrder >= 0 && pictures[i].DisplayOrder < static_cast<int64_t>(pictures.size()))
      display[static_cast<size_t>(pictures[i].DisplayOrder)] = i;
  }
  // ffmpeg leaves out what it cannot show (pictures before the first
  // random-access point); the order of the rest must agree.
  std::vector<bool> shown(pictures.size() + 1);
  for (int64_t f : o.ffmpeg) shown[static_cast<size_t>(f + 1)] = true;
  for (size_t i : display) {
    const int64_t frame = FrameOf(pictures, static_cast<int64_t>(i));
    if (!shown[static_cast<size_t>(frame + 1)]) continue;
    if (o.ours.empty() || o.ours.back() != frame) o.ours.push_back(frame);
  }
  o.decoded = !o.ffmpeg.empty();
  return o;
}

TEST(PictureTimelineStreams, DisplayOrderIsFfmpegOutputOrderOnX264Streams) {
  if (!HaveProgram("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  struct TCase {
    const char* name;
    const char* options;
  };
  const TCase cases[] = {
      {"tl-bpyramid.264", "--bframes 3 --b-pyramid normal --keyint 12 --min-keyint 12 --scenecut 0"},
      {"tl-opengop.264", "--bframes 3 --b-pyramid strict --open-gop --keyint 10 --min-keyint 10 --scenecut 0"},
      {"tl-mbaff.264", "--interlaced --bframes 2 --keyint 15"},
      {"tl-poc2.264", "--bframes 0 --keyint 9"},
      {"tl-poc0-ref.264", "--bframes 2 --b-pyramid none --ref 4 --keyint 20"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = X264Stream(c.name, c.options, 40);
    if (path.empty()) GTEST_SKIP() << "x264 or ffmpeg is not installed";
    const TOrders o = CompareOrders(path);
    ASSERT_TRUE(o.decoded);
    EXPECT_EQ(o.ffmpeg.size(), o.frames);
    EXPECT_EQ(o.ours, o.ffmpeg);
  }
}

TEST(PictureTimelineStreams, DisplayOrderIsFfmpegOutputOrderOnConformanceStreams) {
  if (StreamsDir().empty()) GTEST_SKIP() << "VELARIN_STREAMS is not available";
  if (!HaveProgram("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  int compared = 0;
  for (const std::string& path : StreamFiles("avc")) {
    SCOPED_TRACE(path);
    const TOrders o = CompareOrders(path);
    if (!o.decoded) continue;  // ffmpeg does not decode it
    EXPECT_EQ(o.ours, o.ffmpeg);
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

TEST(PictureTimelineStreams, QpIsX264FrameQp) {
  if (!HaveProgram("x264") || !HaveProgram("ffmpeg")) GTEST_SKIP() << "x264 or ffmpeg is not installed";
  const std::string path = WriteFixture("tl-qp.264", {});
  std::string log;
  ASSERT_EQ(RunCommand("ffmpeg -v error -f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 24 -pix_fmt yuv420p "
                       "-f yuv4mpegpipe - | x264 --verbose --demuxer y4m --qp 30 --bframes 2 --slices 3 -o '" +
                           path + "' - 2>&1",
                       &log),
            0);
  std::vector<int> expected;
  const std::regex frameQp(R"(frame=\s*\d+\s+QP=(\d+)\.00)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), frameQp); it != std::sregex_iterator(); ++it)
    expected.push_back(std::stoi((*it)[1]));
  ASSERT_EQ(expected.size(), 24u) << log;
  TTimelineRun run(path);
  const auto& pictures = run.Pictures();
  ASSERT_EQ(pictures.size(), expected.size());
  std::vector<int> ours;
  for (const TPictureRecord& p : pictures) {
    EXPECT_EQ(p.SliceCount, 3);
    EXPECT_EQ(p.QpMin, p.QpMax);
    ours.push_back(p.QpMin);
  }
  EXPECT_EQ(ours, expected);
}

// x264 writes the same stream into Matroska with its own timestamps; ffprobe's
// frame times from there must be our presentation times (from the pic timing
// SEI with an HRD, from the VUI timing without), counted from the first shown.
TEST(PictureTimelineStreams, PresentationTimesAgreeWithFfprobeOnX264Container) {
  if (!HaveProgram("x264") || !HaveProgram("ffmpeg") || !HaveProgram("ffprobe"))
    GTEST_SKIP() << "x264 or ffmpeg is not installed";
  const std::string input = WriteFixture("tl-times.y4m", {});
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 30 -pix_fmt yuv420p "
                       "-f yuv4mpegpipe '" +
                       input + "'"),
            0);
  for (const std::string options : {"--bitrate 320 --vbv-maxrate 320 --vbv-bufsize 640 --nal-hrd vbr", ""}) {
    SCOPED_TRACE(options);
    const std::string raw = WriteFixture("tl-times.264", {}), mkv = WriteFixture("tl-times.mkv", {});
    for (const std::string& out : {raw, mkv})
      ASSERT_EQ(RunCommand("x264 --quiet --demuxer y4m --bframes 3 --b-pyramid normal " + options + " -o '" + out +
                           "' '" + input + "' 2>/dev/null"),
                0);
    std::string out;
    ASSERT_EQ(RunCommand("ffprobe -v error -show_entries frame=pts_time -of csv=p=0 '" + mkv + "'", &out), 0);
    std::vector<double> theirs;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) theirs.push_back(std::stod(line));
    TTimelineRun run(raw);
    const auto& pictures = run.Pictures();
    ASSERT_EQ(pictures.size(), theirs.size());
    std::vector<double> ours(pictures.size());
    for (const TPictureRecord& p : pictures) {
      ASSERT_TRUE(HasTime(p.Pts));
      ours[static_cast<size_t>(p.DisplayOrder)] = p.Pts;
    }
    for (size_t k = 0; k < ours.size(); ++k)
      EXPECT_NEAR(ours[k] - ours[0], theirs[k] - theirs[0], 1e-6) << "output frame " << k;
  }
}

}  // namespace
}  // namespace velarin::test
