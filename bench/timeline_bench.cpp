// Measures the picture timeline and the CPB model against indexing alone: the
// same stream of at least 1 GiB (build/bench_stream.264, as index_bench makes
// it) is indexed, and indexed while the timeline is built alongside as the
// command line builds it, followed by the CPB model of every schedule;
// alternating, from the page cache. Target: timeline + HRD at most 2x indexing.
// Usage: timeline_bench [BIG_STREAM]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "analysis/hrd_model.h"
#include "analysis/mapper_feed.h"
#include "analysis/picture_timeline.h"
#include "index/h264_mapper_thread.h"
#include "io/read_only_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double IndexSeconds(const std::string& Path) {
  const auto start = Clock::now();
  velarin::TH264MapperThread mapper;
  if (!mapper.SetH264MapperFile(Path, 0, 0)) return -1;
  while (!mapper.Finished()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double TimelineSeconds(const std::string& Path, size_t& Pictures, int64_t& Underflows) {
  const auto start = Clock::now();
  velarin::TReadOnlyFile file(Path);
  velarin::TH264MapperThread mapper;
  if (!file.IsOpen() || !mapper.SetH264MapperFile(Path, 0, 0)) return -1;
  velarin::TPictureTimelineBuilder builder(file);
  while (!builder.Ready()) {
    velarin::UpdatePictureTimeline(builder, mapper);
    if (!builder.Ready()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  Underflows = 0;
  for (const velarin::THrdSchedule& s : velarin::GetHrdSchedules(builder))
    Underflows += velarin::RunHrdModel(builder, s).Underflows;
  Pictures = builder.Pictures().size();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string big = argc > 1 ? argv[1] : "build/bench_stream.264";
  if (!std::filesystem::exists(big)) {
    std::fprintf(stderr, "%s is missing: build/bench/bench/index_bench generates it\n", big.c_str());
    return 1;
  }
  const double mib = static_cast<double>(std::filesystem::file_size(big)) / (1 << 20);
  IndexSeconds(big);  // bring the file into the page cache
  std::vector<double> index, timeline;
  size_t pictures = 0;
  int64_t underflows = 0;
  for (int round = 0; round < 3; ++round) {
    index.push_back(IndexSeconds(big));
    timeline.push_back(TimelineSeconds(big, pictures, underflows));
  }
  const double ti = Median(index), tt = Median(timeline);
  std::printf("stream %s: %.0f MiB, %zu pictures\n", big.c_str(), mib, pictures);
  std::printf("index: median %.3f s; index + timeline + HRD: median %.3f s (%lld underflows)\n", ti, tt,
              static_cast<long long>(underflows));
  std::printf("timeline + HRD / index = %.2f (target <= 2)\n", tt / ti);
  return 0;
}
