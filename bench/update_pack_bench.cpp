// Latency of decoding one selected unit (UpdatePack, parameter-set lookups
// included) for an SPS, a PPS, a slice and an SEI unit, beside the bare 2 MiB
// read that every selection starts with; medians of many runs.
// usage: update_pack_bench [STREAM]  (default: build/bench_select.264, generated)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "index/h264_mapper_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace velarin;

double MedianMicroseconds(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class Work>
double Time(Work&& work, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return MedianMicroseconds(times);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "build/bench_select.264";
  if (!std::filesystem::exists(path)) {
    const std::string command =
        "ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 100 -pix_fmt yuv420p -f yuv4mpegpipe - "
        "| x264 --quiet --demuxer y4m --nal-hrd vbr --vbv-bufsize 20000 --vbv-maxrate 15000 --pic-struct -o '" +
        path + "' - 2>/dev/null";
    std::printf("generating %s with x264...\n", path.c_str());
    if (std::system(command.c_str()) != 0) return 1;
  }
  TVelarinDocument document;
  if (!document.LoadFile(path, true)) return 1;
  while (!document.Mapper()->Finished() && document.Mapper()->Running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  auto decoder = std::make_unique<TPackDecoder>(document);

  // The first unit of each kind: the read it starts with is then a full 2 MiB.
  struct TKind {
    const char* Name;
    std::vector<int32_t> Types;
    int64_t Offset = -1;
  };
  TKind kinds[] = {{"SPS", {7}}, {"PPS", {8}}, {"slice", {1, 5}}, {"SEI", {6}}};
  for (int64_t i = 0; i < document.Mapper()->MapCount(); ++i) {
    TH264Map map;
    document.Mapper()->MapRecord(i, map);
    for (auto& kind : kinds)
      if (kind.Offset < 0 && std::find(kind.Types.begin(), kind.Types.end(), map.NALUnitType) != kind.Types.end())
        kind.Offset = map.Offset;
  }
  std::vector<uint8_t> buffer(2097152);
  std::printf("%-6s %14s %22s\n", "unit", "UpdatePack", "bare 2 MiB read");
  for (const auto& kind : kinds) {
    if (kind.Offset < 0) continue;
    TSyntaxTree tree;
    TPackSelection selection;
    const double decode = Time([&] { decoder->UpdatePack(kind.Offset, tree, selection); }, 201);
    const double read = Time([&] { document.File().ReadAt(kind.Offset, buffer.data(), 2097152); }, 201);
    std::printf("%-6s %11.1f us %19.1f us\n", kind.Name, decode, read);
  }
  return 0;
}
