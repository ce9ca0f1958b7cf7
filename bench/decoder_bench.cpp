// Decoder library against ffmpeg in the same run, on a 1080p x264 stream of
// 1,000 frames in GOPs of 250:
//  - decode to raw: every picture to BGRA through the decoding loop (the
//    bytes counted, not stored) against `ffmpeg -f rawvideo -pix_fmt bgra`
//    to /dev/null;
//  - preview latency: the picture of the access unit in the middle of the
//    second GOP from a fresh preview decoder, against ffmpeg decoding that
//    GOP's prefix to BGRA; then one step forward against the decode time of
//    two frames of that prefix.
// usage: decoder_bench [STREAM]  (default: build/bench_decoder_1080p.264, generated)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "decoder_library/decoding_loop.h"
#include "decoder/preview_decoder.h"
#include "decoder/raw_picture_writer.h"
#include "decoder_library/zeb_val_avc.h"
#include "io/read_only_file.h"
#include "io/output_file.h"
#include "../tests/support/nal_split.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace velarin;

double Seconds(Clock::time_point Start) { return std::chrono::duration<double>(Clock::now() - Start).count(); }

class TCountingSink : public TByteSink {
 public:
  bool Write(const uint8_t*, int64_t Count) override {
    Bytes += Count;
    return true;
  }
  int64_t Bytes = 0;
};

std::vector<uint8_t> ReadAll(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where each picture's slice starts (x264 writes one slice per picture).
std::vector<int64_t> SliceOffsets(const std::vector<uint8_t>& Bytes) {
  std::vector<int64_t> slices;
  for (const velarin::test::TNALSpan& unit : velarin::test::SplitNALUnits(Bytes))
    if (unit.Type == 1 || unit.Type == 5) slices.push_back(static_cast<int64_t>(unit.Offset));
  return slices;
}

double Ffmpeg(const std::string& Input) {
  const std::string command = "ffmpeg -v error -y -i '" + Input + "' -f rawvideo -pix_fmt bgra /dev/null";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "ffmpeg failed on %s\n", Input.c_str());
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "build/bench_decoder_1080p.264";
  if (!std::filesystem::exists(path)) {
    const std::string command =
        "ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 1000 -pix_fmt yuv420p -f yuv4mpegpipe - "
        "| x264 --quiet --demuxer y4m --preset veryfast --keyint 250 --min-keyint 250 --bframes 3 -o '" +
        path + "' - 2>/dev/null";
    std::printf("generating %s with x264...\n", path.c_str());
    if (std::system(command.c_str()) != 0) return 1;
  }
  const std::vector<uint8_t> bytes = ReadAll(path);
  const std::vector<int64_t> slices = SliceOffsets(bytes);
  if (slices.size() < 500) return 1;

  // Decode to raw.
  Tzeb_val_avc_class binding;
  if (binding.InitializeLib(VELARIN_PLUGIN_DIR) != 0 || binding.InitializePreview(kFourCCBGRA, 1) != 0) return 1;
  TReadOnlyFile file(path);
  TCountingSink sink;
  TRawPictureWriter writer(sink);
  std::atomic<int64_t> decoded{0};
  auto start = Clock::now();
  RunDecodingLoop(
      binding,
      [&writer](const uint8_t* Data, int32_t Size, int32_t Width, int32_t Height) {
        return writer.Write(Data, Size, Width, Height);
      },
      file, [] { return false; }, decoded);
  const double ours = Seconds(start);
  const double theirs = Ffmpeg(path);
  std::printf("decode to raw BGRA, %lld pictures: velarin %.2f s, ffmpeg %.2f s, ratio %.2f\n",
              static_cast<long long>(writer.Pictures()), ours, theirs, ours / theirs);

  // Preview latency in the middle of the second GOP (access unit 375 of 250..499).
  const size_t middle = 375;
  const std::string prefix = path + ".gop-prefix.264";
  {
    // The parameter sets of the stream's start, then the GOP up to and including the picture.
    std::ofstream out(prefix, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), slices[0]);
    out.write(reinterpret_cast<const char*>(bytes.data() + slices[250]), slices[middle + 1] - slices[250]);
  }
  TPreviewDecoder preview(binding);
  preview.Open(path);
  TPreviewPicture picture;
  start = Clock::now();
  const bool shown = preview.PictureAt(slices[middle], picture, [] { return false; }) == TPreviewResult::Picture;
  const double select = Seconds(start);
  const double prefixTime = Ffmpeg(prefix);
  std::printf(
      "preview of picture %zu (middle of a 250-frame GOP)%s: velarin %.3f s, ffmpeg GOP prefix %.3f s, ratio %.2f\n",
      middle, shown ? "" : " FAILED", select, prefixTime, select / prefixTime);
  std::vector<double> steps;
  for (size_t n = middle + 1; n < middle + 21; ++n) {
    start = Clock::now();
    preview.PictureAt(slices[n], picture, [] { return false; });
    steps.push_back(Seconds(start));
  }
  std::sort(steps.begin(), steps.end());
  const double twoFrames = 2 * prefixTime / static_cast<double>(middle - 250 + 1);
  std::printf("one step forward: median %.4f s, slowest %.4f s; two frames of the prefix decode %.4f s\n",
              steps[steps.size() / 2], steps.back(), twoFrames);
  binding.UninitializePreview();
  std::filesystem::remove(prefix);
  return 0;
}
