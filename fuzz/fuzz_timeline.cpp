// Random bytes as a stream file, mapped by the window scanner, then the picture
// timeline built in two passes (the map half done, then complete), the CPB
// model of every schedule, the bit rates, and the scenes of the bitrate, CPB
// buffer and QP graphs. Nothing may crash, hang or divide by zero, the
// timeline must stay sound (pictures in file order without overlap, display
// order a permutation of decode order) and every point drawn inside its plot.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/bitrate.h"
#include "analysis/hrd_model.h"
#include "analysis/picture_timeline.h"
#include "graphs/picture_graph.h"
#include "index/window_scanner.h"
#include "io/read_only_file.h"

namespace {

using velarin::TH264Map;

struct TCollect : velarin::TUnitSink {
  bool OnUnit(const TH264Map& Unit, uint8_t /*Header*/, const uint8_t* /*Whole*/) override {
    Units.push_back(Unit);
    return true;
  }
  std::vector<TH264Map> Units;
};

int MemoryFile() {
  static const int fd = memfd_create("velarin_fuzz_timeline", 0);
  return fd;
}

bool Inside(int32_t X, int32_t Y, int32_t Width, int32_t Height) { return X >= 0 && X < Width && Y >= 0 && Y < Height; }

// The whole stream and then the 40 pictures around the middle, in a plot of odd size.
void CheckGraphs(const velarin::TPictureTimelineBuilder& Builder) {
  constexpr int32_t kWidth = 97, kHeight = 53;
  for (const auto kind :
       {velarin::TPictureGraphKind::Bitrate, velarin::TPictureGraphKind::CpbBuffer, velarin::TPictureGraphKind::QP}) {
    velarin::TPictureGraph graph;
    graph.SetData(velarin::BuildPictureGraph(kind, Builder, 0));
    for (int zoom = 0; zoom < 2; ++zoom) {
      const velarin::TPlotScene scene = graph.Scene(kWidth, kHeight, 20);
      for (const velarin::TPlotLine& line : scene.Lines)
        for (const velarin::TPlotPoint& p : line.Points)
          if (!Inside(p.X, p.Y, kWidth, kHeight)) std::abort();
      for (const velarin::TPlotBar& bar : scene.Bars)
        if (!Inside(bar.Left, bar.Top, kWidth, kHeight) || bar.Right >= kWidth || bar.Bottom > kHeight) std::abort();
      for (const velarin::TPlotMark& mark : scene.Marks)
        if (!Inside(mark.X, mark.Y, kWidth, kHeight)) std::abort();
      for (int i = 0; i < 8; ++i) graph.ZoomIn();
      graph.SelectFromIndex(graph.Count() / 2, 0);
    }
  }
}

void CheckTimeline(const velarin::TPictureTimelineBuilder& Builder, int64_t FileSize) {
  const auto& pictures = Builder.Pictures();
  std::vector<bool> seen(pictures.size());
  int64_t end = 0;
  for (const velarin::TPictureRecord& p : pictures) {
    if (p.Offset < end || p.Size <= 0 || p.Offset + p.Size > FileSize) std::abort();
    end = p.Offset + p.Size;
    if (p.DisplayOrder < 0 || p.DisplayOrder >= static_cast<int64_t>(pictures.size())) std::abort();
    if (seen[static_cast<size_t>(p.DisplayOrder)]) std::abort();
    seen[static_cast<size_t>(p.DisplayOrder)] = true;
    if (p.SliceCount > 0 && p.QpMin > p.QpMax) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const double window = 0.01 * (1 + data[0]);
  ++data, --size;
  const int fd = MemoryFile();
  if (fd < 0 || ::ftruncate(fd, 0) != 0) std::abort();
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  velarin::TReadOnlyFile reader;
  if (!reader.Open("/proc/self/fd/" + std::to_string(fd))) std::abort();
  std::atomic<bool> stop{false};
  velarin::TWindowScanner scanner(reader, velarin::TWindowScanner::kMinWindowSize, stop);
  TCollect map;
  if (scanner.WalkForward(0, static_cast<int64_t>(size), map) != velarin::TScanResult::Completed) std::abort();

  velarin::TPictureTimelineBuilder builder(reader);
  const auto records = [&](int64_t Index, TH264Map& Record) {
    Record = map.Units[static_cast<size_t>(Index)];
    return true;
  };
  const int64_t count = static_cast<int64_t>(map.Units.size());
  builder.Update(records, count / 2, false);
  builder.Update(records, count, true);
  if (!builder.Ready()) std::abort();
  CheckTimeline(builder, static_cast<int64_t>(size));
  for (const velarin::THrdSchedule& schedule : velarin::GetHrdSchedules(builder)) {
    const velarin::THrdTrace trace = velarin::RunHrdModel(builder, schedule);
    if (trace.Pictures.size() != builder.Pictures().size()) std::abort();
  }
  if (velarin::ComputeBitrates(builder, window).size() != builder.Pictures().size()) std::abort();
  CheckGraphs(builder);
  return 0;
}
