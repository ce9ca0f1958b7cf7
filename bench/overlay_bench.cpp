// The overlays over a 1080p picture, on an x264 stream of 60 frames (B
// pictures, GOPs of 30):
//  - what they add to showing one picture: reading its macroblock records
//    (ReadPictureMacroblocksAt) and drawing every overlay over a copy of it
//    (PaintOverlays) -- the usual choice of grid, types and vectors, and every
//    overlay at once -- target at most 10 ms;
//  - stepping forward through 30 pictures with the preview decoder, without
//    overlays (frame threads) and with them (vectors on: slice threads, plus
//    the records and the drawing), median and slowest step of each.
// usage: overlay_bench [STREAM]  (default: build/bench_overlay_1080p.264, generated)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/nal_split.h"
#include "decoder/picture_macroblocks_at.h"
#include "decoder/picture_overlays.h"
#include "decoder/preview_decoder.h"
#include "decoder_library/zeb_val_avc.h"
#include "index/h264_mapper_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace velarin;

double Milliseconds(Clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
}

std::vector<uint8_t> ReadAll(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct TSteps {
  double Median = 0;
  double Slowest = 0;
};

TSteps Summary(std::vector<double> Times) {
  std::sort(Times.begin(), Times.end());
  return {Times[Times.size() / 2], Times.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "build/bench_overlay_1080p.264";
  if (!std::filesystem::exists(path)) {
    const std::string command =
        "ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 60 -pix_fmt yuv420p -f yuv4mpegpipe - "
        "| x264 --quiet --demuxer y4m --preset veryfast --keyint 30 --min-keyint 30 --bframes 3 -o '" +
        path + "' - 2>/dev/null";
    std::printf("generating %s with x264...\n", path.c_str());
    if (std::system(command.c_str()) != 0) return 1;
  }
  std::vector<int64_t> slices;
  for (const test::TNALSpan& unit : test::SplitNALUnits(ReadAll(path)))
    if (unit.Type == 1 || unit.Type == 5) slices.push_back(static_cast<int64_t>(unit.Offset));
  if (slices.size() < 40) return 1;
  TH264MapperThread mapper;
  if (!mapper.SetH264MapperFile(path, 0, 0)) return 1;
  while (!mapper.Finished() && mapper.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  TReadOnlyFile file(path);
  Tzeb_val_avc_class binding;
  if (binding.InitializeLib(VELARIN_PLUGIN_DIR) != 0) return 1;
  TPreviewDecoder preview(binding);
  preview.Open(path);
  TOverlaySet all = 0;
  for (const TOverlayInfo& info : Overlays()) all |= info.Overlay;

  for (const bool overlays : {false, true}) {
    preview.SetWantsVectors(overlays);
    std::vector<double> steps, records, painting, usual;
    TPreviewPicture picture;
    // From the second GOP's start, one picture after the other in decoding order.
    preview.PictureAt(slices[30], picture, [] { return false; });
    for (size_t n = 31; n < 61 && n < slices.size(); ++n) {
      const auto start = Clock::now();
      if (preview.PictureAt(slices[n], picture, [] { return false; }) != TPreviewResult::Picture) return 1;
      // Only the decode and the drawing of every overlay count in the step.
      const double decoded = Milliseconds(start);
      if (overlays) {
        const auto read = Clock::now();
        TPictureMacroblocks macroblocks;
        if (!ReadPictureMacroblocksAt(file, mapper, slices[n], macroblocks)) return 1;
        records.push_back(Milliseconds(read));
        auto paint = Clock::now();
        TPreviewPicture painted = picture;
        PaintOverlays(painted, macroblocks, kOverlayGrid | kOverlayTypes | kOverlayVectors);
        usual.push_back(Milliseconds(paint));
        paint = Clock::now();
        painted = picture;
        PaintOverlays(painted, macroblocks, all);
        painting.push_back(Milliseconds(paint));
      }
      steps.push_back(decoded + (overlays ? records.back() + painting.back() : 0));
    }
    const TSteps s = Summary(steps);
    std::printf("%s: step median %.1f ms, slowest %.1f ms\n", overlays ? "with overlays" : "without overlays", s.Median,
                s.Slowest);
    if (overlays) {
      const TSteps r = Summary(records), u = Summary(usual), p = Summary(painting);
      std::printf(
          "  of it: records median %.1f ms (slowest %.1f); grid, types and vectors drawn on a copy median "
          "%.1f ms (slowest %.1f), every overlay %.1f ms (slowest %.1f); added with the usual three %.1f ms "
          "(target <= 10)\n",
          r.Median, r.Slowest, u.Median, u.Slowest, p.Median, p.Slowest, r.Median + u.Median);
    }
  }
  binding.UninitializePreview();
  return 0;
}
