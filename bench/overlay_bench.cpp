// The overlays over a 1080p picture, on an x264 stream of 60 frames (B
// pictures, GOPs of 30):
//  - stepping forward through 30 pictures as the window does it: a request to
//    the preview's worker, answered with the picture to show; with overlays
//    on, the worker reads the macroblock records beside the decoding and
//    draws the overlays over a copy. Median and slowest step without
//    overlays (frame threads), with grid, types and vectors (slice threads, as
//    vectors need) and with every overlay; what overlays add is the
//    difference of the means -- target at most 10 ms. Once back to back,
//    once at the pace of a held arrow key, where the worker's reading ahead
//    has the next picture ready;
//  - of it, each part alone: reading the records (ReadPictureMacroblocksAt)
//    and drawing the overlays over a copy (PaintOverlays).
// usage: overlay_bench [STREAM]  (default: build/bench_overlay_1080p.264, generated)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/nal_split.h"
#include "decoder/picture_macroblocks_at.h"
#include "decoder/picture_overlays.h"
#include "decoder/preview_decoder.h"
#include "decoder/preview_worker.h"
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

// One request to a worker at a time, waited for.
class TStepper {
 public:
  TStepper(TPreviewDecoder& Preview, const TReadOnlyFile& File, const TH264MapperThread& Mapper, TOverlaySet Set)
      : FWorker(
            Preview,
            [this, Set](int64_t, TPreviewResult Result, const TShownPicture& Shown) {
              std::lock_guard lock(FLock);
              FOk = Result == TPreviewResult::Picture && Shown.ShownWith == Set;
              FDone = true;
              FAnswered.notify_all();
            },
            [&File, &Mapper](int64_t Slice) -> TPreviewWorker::TRecords {
              auto records = std::make_shared<TPictureMacroblocks>();
              if (!ReadPictureMacroblocksAt(File, Mapper, Slice, *records)) return nullptr;
              return records;
            }) {
    FWorker.SetOverlays(Set);
  }
  bool Step(int64_t Offset) {
    std::unique_lock lock(FLock);
    FDone = false;
    FWorker.Request(Offset);
    FAnswered.wait(lock, [this] { return FDone; });
    return FOk;
  }

 private:
  std::mutex FLock;
  std::condition_variable FAnswered;
  bool FDone = false;
  bool FOk = false;
  TPreviewWorker FWorker;
};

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

  const TOverlaySet usual = kOverlayGrid | kOverlayTypes | kOverlayVectors;
  const struct {
    const char* Name;
    TOverlaySet Set;
  } kModes[] = {{"without overlays", 0}, {"grid, types and vectors", usual}, {"every overlay", all}};
  // Back to back, and at the pace of a held arrow key (a step every 40 ms).
  for (const int pace : {0, 40}) {
    std::printf(pace == 0 ? "steps back to back:\n" : "a step every %d ms, from request to answer:\n", pace);
    double without = 0;
    for (const auto& mode : kModes) {
      preview.SetWantsVectors((mode.Set & kOverlayVectors) != 0);
      std::vector<double> steps;
      double total = 0;
      {
        TStepper stepper(preview, file, mapper, mode.Set);
        // From the second GOP's start, one picture after the other in decoding order.
        if (!stepper.Step(slices[30])) return 1;
        if (pace > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pace));
        for (size_t n = 31; n < 61 && n < slices.size(); ++n) {
          const auto start = Clock::now();
          if (!stepper.Step(slices[n])) return 1;
          steps.push_back(Milliseconds(start));
          total += steps.back();
          if (pace > 0) std::this_thread::sleep_until(start + std::chrono::milliseconds(pace));
        }
      }
      const TSteps s = Summary(steps);
      const double mean = total / static_cast<double>(steps.size());
      if (mode.Set == 0) without = mean;
      std::printf("  %s: mean %.1f ms, median %.1f ms, slowest %.1f ms", mode.Name, mean, s.Median, s.Slowest);
      if (mode.Set != 0) std::printf("; added %.1f ms (target <= 10)", mean - without);
      std::printf("\n");
    }
  }

  // Each part alone, one after the other.
  std::vector<double> records, painting, painted;
  TPreviewPicture picture;
  preview.SetWantsVectors(true);
  preview.PictureAt(slices[30], picture, [] { return false; });
  for (size_t n = 31; n < 61 && n < slices.size(); ++n) {
    if (preview.PictureAt(slices[n], picture, [] { return false; }) != TPreviewResult::Picture) return 1;
    auto start = Clock::now();
    TPictureMacroblocks macroblocks;
    if (!ReadPictureMacroblocksAt(file, mapper, slices[n], macroblocks)) return 1;
    records.push_back(Milliseconds(start));
    start = Clock::now();
    TPreviewPicture copy = picture;
    PaintOverlays(copy, macroblocks, usual);
    painting.push_back(Milliseconds(start));
    start = Clock::now();
    copy = picture;
    PaintOverlays(copy, macroblocks, all);
    painted.push_back(Milliseconds(start));
  }
  const TSteps r = Summary(records), u = Summary(painting), p = Summary(painted);
  std::printf(
      "parts: records median %.1f ms (slowest %.1f); grid, types and vectors drawn on a copy median %.1f ms "
      "(slowest %.1f); every overlay %.1f ms (slowest %.1f)\n",
      r.Median, r.Slowest, u.Median, u.Slowest, p.Median, p.Slowest);
  binding.UninitializePreview();
  return 0;
}
