// velarin-cli decode and snapshot against ffmpeg: raw pictures byte for byte,
// preview pictures pixel for pixel, and broken input ending with a message.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "fixtures.h"

namespace velarin {
namespace {

// A run of velarin-cli, cut after two minutes so that a hang fails the test.
int Cli(const std::string& Arguments, std::string* Output = nullptr) {
  return test::RunCommand("timeout 120 " + std::string(VELARIN_CLI_PATH) + " " + Arguments + " 2>&1", Output);
}

// ffmpeg's own decode of Stream to raw pictures of PixelFormat, every decoded
// picture once (no duplication for timing), with the bicubic scaler flags
// that the library uses too.
std::string FfmpegRaw(const std::string& Stream, const std::string& PixelFormat, const std::string& Name) {
  const std::string out = test::WriteFixture(Name, {});
  const int status = test::RunCommand("ffmpeg -v error -y -i '" + Stream +
                                      "' -fps_mode passthrough -sws_flags bicubic -f rawvideo -pix_fmt " + PixelFormat +
                                      " '" + out + "'");
  return status == 0 ? out : "";
}

int64_t FfprobeFrames(const std::string& Stream) {
  std::string out;
  test::RunCommand("ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 '" + Stream + "'",
                   &out);
  return std::atoll(out.c_str());
}

struct TStreamCase {
  const char* name;
  const char* x264;
  const char* size;
  const char* pixelFormat;
};

const TStreamCase kStreams[] = {
    {"progressive_pyramid_opengop.264", "--bframes 3 --b-pyramid normal --open-gop --keyint 12 --min-keyint 12",
     "320x240", "yuv420p"},
    {"mbaff.264", "--interlaced --bframes 2 --keyint 10", "320x240", "yuv420p"},
    {"chroma422.264", "--output-csp i422 --bframes 2", "320x240", "yuv422p"},
    {"depth10.264", "--output-depth 10 --bframes 2", "320x240", "yuv420p10le"},
    {"cropped.264", "--bframes 2", "346x270", "yuv420p"},
};

TEST(DecodeCli, RawPicturesEqualFfmpegs) {
  std::vector<std::string> streams;
  for (const TStreamCase& c : kStreams) {
    const std::string stream = test::X264Stream(c.name, c.x264, 24, c.size, c.pixelFormat);
    if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
    streams.push_back(stream);
  }
  // Field pictures (PAFF) come from the conformance streams: x264 codes fields only as MBAFF.
  if (!test::StreamsDir().empty()) streams.push_back(test::StreamsDir() + "/avc/HCAFF1_HHI.264");
  for (const std::string& stream : streams) {
    for (const auto& [fourcc, pixelFormat] : {std::pair{"bgra", "bgra"}, std::pair{"yuy2", "yuyv422"}}) {
      SCOPED_TRACE(stream + " " + fourcc);
      const std::string reference = FfmpegRaw(stream, pixelFormat, "reference.raw");
      ASSERT_FALSE(reference.empty());
      const std::string ours = test::WriteFixture("ours.raw", {});
      std::string said;
      ASSERT_EQ(Cli(std::string("decode --fourcc ") + fourcc + " '" + stream + "' '" + ours + "'", &said), 0) << said;
      const int64_t frames = FfprobeFrames(stream);
      EXPECT_GT(frames, 0);
      EXPECT_NE(said.find(": " + std::to_string(frames) + " pictures"), std::string::npos) << said;
      const std::vector<uint8_t> a = test::ReadWholeFile(ours), b = test::ReadWholeFile(reference);
      EXPECT_EQ(a.size(), b.size());
      EXPECT_TRUE(a == b) << "pictures differ from ffmpeg's";
    }
  }
}

TEST(DecodeCli, BrokenInputEndsWithAMessage) {
  const std::string stream = test::X264Stream("progressive_pyramid_opengop.264", kStreams[0].x264, 24);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  std::vector<uint8_t> bytes = test::ReadWholeFile(stream);
  // Cut inside a picture, and a copy with a run of bytes overwritten in the middle of the stream.
  const std::string truncated =
      test::WriteFixture("truncated.264", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() * 3 / 5));
  std::vector<uint8_t> damaged = bytes;
  for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 400; ++i) damaged[i] = static_cast<uint8_t>(i * 37);
  const std::string damagedFile = test::WriteFixture("damaged.264", damaged);
  const std::string garbage = test::WriteFixture("garbage.264", std::vector<uint8_t>(200000, 0x5A));
  const std::string out = test::WriteFixture("broken.raw", {});
  struct Case {
    std::string input;
    int status;
    std::string message;
  } cases[] = {
      {truncated, 0, " pictures"},
      {damagedFile, 0, " pictures"},
      {garbage, 1, "No picture could be decoded"},
      {"/nonexistent/stream.264", 1, "File not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string said;
    EXPECT_EQ(Cli("decode --fourcc bgra '" + c.input + "' '" + out + "'", &said), c.status) << said;
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
  }
  std::string said;
  EXPECT_EQ(Cli("decode --fourcc rgb24 '" + stream + "' '" + out + "'", &said), 2);
  EXPECT_NE(said.find("--fourcc bgra|yuy2"), std::string::npos) << said;
}

// The picture of a 32-bit bottom-up bitmap as top-down BGRA rows.
std::vector<uint8_t> BitmapPixels(const std::vector<uint8_t>& File, int32_t& Width, int32_t& Height) {
  if (File.size() < 54 || File[0] != 'B' || File[1] != 'M') return {};
  std::memcpy(&Width, File.data() + 18, 4);
  std::memcpy(&Height, File.data() + 22, 4);
  const size_t row = static_cast<size_t>(Width) * 4;
  if (File.size() != 54 + row * Height) return {};
  std::vector<uint8_t> pixels;
  for (int32_t y = Height - 1; y >= 0; --y)
    pixels.insert(pixels.end(), File.begin() + 54 + y * row, File.begin() + 54 + (y + 1) * row);
  return pixels;
}

struct TFfprobeFrame {
  int64_t position;  // where its access unit begins
  char type;         // I, P or B
};

// ffmpeg's pictures in output order, with where each one's access unit begins.
std::vector<TFfprobeFrame> FfprobeFrameList(const std::string& Stream) {
  std::string out;
  test::RunCommand("ffprobe -v error -show_entries frame=pkt_pos,pict_type -of csv=p=0 '" + Stream + "'", &out);
  std::vector<TFfprobeFrame> frames;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    frames.push_back({std::atoll(line.c_str()), line[comma + 1]});
  }
  return frames;
}

TEST(SnapshotCli, PictureOfAnAccessUnitEqualsFfmpegs) {
  const std::string stream = test::X264Stream("progressive_pyramid_opengop.264", kStreams[0].x264, 24);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::string reference = FfmpegRaw(stream, "bgra", "snapshot_reference.raw");
  const std::vector<uint8_t> pictures = test::ReadWholeFile(reference);
  const std::vector<TFfprobeFrame> frames = FfprobeFrameList(stream);
  const size_t frameBytes = 320 * 240 * 4;
  ASSERT_EQ(pictures.size(), frames.size() * frameBytes);
  // An I, a P and a B picture of the second GOP (it starts at a recovery point), then the first IDR.
  std::vector<size_t> chosen;
  for (char type : {'I', 'P', 'B'})
    for (size_t n = frames.size(); n-- > 12;)
      if (frames[n].type == type) {
        chosen.push_back(n);
        break;
      }
  chosen.push_back(0);
  ASSERT_EQ(chosen.size(), 4u);
  const std::string out = test::WriteFixture("snapshot.bmp", {});
  for (size_t n : chosen) {
    SCOPED_TRACE("picture " + std::to_string(n) + " " + frames[n].type);
    std::ostringstream offset;
    offset << "0x" << std::hex << frames[n].position;
    std::string said;
    ASSERT_EQ(Cli("snapshot '" + stream + "' --offset " + offset.str() + " '" + out + "'", &said), 0) << said;
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = BitmapPixels(test::ReadWholeFile(out), width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_TRUE(pixels ==
                std::vector<uint8_t>(pictures.begin() + n * frameBytes, pictures.begin() + (n + 1) * frameBytes));
  }
}

}  // namespace
}  // namespace velarin

namespace velarin {
namespace {

// Field pictures (PAFF): both fields of a pair show the pair's frame, as
// ffmpeg outputs it; frames coded as frames show themselves.
TEST(SnapshotCli, EachFieldShowsTheFrameOfItsPair) {
  if (test::StreamsDir().empty()) GTEST_SKIP() << "VELARIN_STREAMS is unset";
  const std::string stream = test::StreamsDir() + "/avc/HCAFF1_HHI.264";
  const std::string reference = FfmpegRaw(stream, "bgra", "paff_reference.raw");
  const std::vector<uint8_t> pictures = test::ReadWholeFile(reference);
  const std::vector<TFfprobeFrame> frames = FfprobeFrameList(stream);
  const size_t frameBytes = 352 * 288 * 4;
  ASSERT_EQ(pictures.size(), frames.size() * frameBytes);
  std::string packetList;
  test::RunCommand("ffprobe -v error -show_entries packet=pos -of csv=p=0 '" + stream + "'", &packetList);
  std::istringstream packets(packetList);
  const std::string out = test::WriteFixture("paff_snapshot.bmp", {});
  int fields = 0;
  for (std::string line; std::getline(packets, line) && fields < 8; ++fields) {
    const int64_t position = std::atoll(line.c_str());
    // The frame whose access unit is this one or the nearest before it.
    size_t owner = 0;
    for (size_t n = 0; n < frames.size(); ++n)
      if (frames[n].position <= position && frames[n].position >= frames[owner].position) owner = n;
    SCOPED_TRACE("access unit at " + std::to_string(position) + ", frame " + std::to_string(owner));
    std::ostringstream offset;
    offset << "0x" << std::hex << position;
    std::string said;
    ASSERT_EQ(Cli("snapshot '" + stream + "' --offset " + offset.str() + " '" + out + "'", &said), 0) << said;
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> shown = BitmapPixels(test::ReadWholeFile(out), width, height);
    EXPECT_TRUE(shown == std::vector<uint8_t>(pictures.begin() + owner * frameBytes,
                                              pictures.begin() + (owner + 1) * frameBytes));
  }
  EXPECT_EQ(fields, 8);
}

}  // namespace
}  // namespace velarin
