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

// A slice naming a PPS id that no PPS has, at the end of a sparse 1 GiB file
// with fifty PPS units of another id 20 MiB apart, selected as soon as the
// file is open: the lookup runs ahead of the indexer, where every candidate
// would be a backward scan. Printed beside one bare 20 MiB read.
bool UnknownPPSAheadOfTheIndexer(const std::string& Path) {
  const uint8_t sps[] = {0, 0, 0, 1, 0x67, 0x42, 0x00, 0x1E, 0xF4, 0x0A, 0x0F, 0xC8};
  const uint8_t pps[] = {0, 0, 0, 1, 0x68, 0x5E, 0x38, 0x80};          // pps 1, sps 0
  const uint8_t slice[] = {0, 0, 0, 1, 0x65, 0x88, 0x10, 0x84, 0x21};  // pic_parameter_set_id 7
  constexpr int64_t kGap = 20 << 20;
  {
    std::FILE* out = std::fopen(Path.c_str(), "wb");
    if (out == nullptr) return false;
    std::fwrite(sps, 1, sizeof sps, out);
    for (int i = 0; i < 50; ++i) {
      std::fseek(out, kGap, SEEK_CUR);
      std::fwrite(pps, 1, sizeof pps, out);
    }
    std::fseek(out, kGap, SEEK_CUR);
    std::fwrite(slice, 1, sizeof slice, out);
    std::fclose(out);
  }
  const int64_t sliceOffset = static_cast<int64_t>(std::filesystem::file_size(Path)) - sizeof slice;
  TVelarinDocument document;
  if (!document.LoadFile(Path, true)) return false;
  TPackDecoder decoder(document);
  const bool ahead = !document.MapCovers(sliceOffset);
  TSyntaxTree tree;
  TPackSelection selection;
  const auto start = Clock::now();
  decoder.UpdatePack(sliceOffset, tree, selection);
  const double decode = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  std::vector<uint8_t> buffer(kGap);
  const double read = Time([&] { document.File().ReadAt(sliceOffset - kGap, buffer.data(), kGap); }, 5);
  std::printf(
      "slice with an unknown PPS id, %s the indexer: UpdatePack %.1f us (%lld backward scans), "
      "bare 20 MiB read %.1f us\n",
      ahead ? "ahead of" : "behind", decode, static_cast<long long>(decoder.DirectScans()), read);
  std::filesystem::remove(Path);
  return true;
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
  return UnknownPPSAheadOfTheIndexer(path + ".unknown-pps.264") ? 0 : 1;
}
