// Measures the indexer against the cost of merely reading the file:
//   1. a stream of at least 1 GiB (an x264 stream repeated; generated when
//      absent) is indexed and read with 20 MiB reads, alternating, from the page
//      cache; the indexer reads on two threads (a reader thread and the walk,
//      which scans what both read), so the ratio of the medians should stay at
//      or below 1.1;
//   2. the resident memory the map adds for a stream of 5.5 million tiny units,
//      per unit (target: at most 40 bytes).
// Usage: index_bench [BIG_STREAM] [TINY_UNITS_STREAM]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "index/h264_mapper_thread.h"
#include "index/window_scanner.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using velarin::TH264MapperThread;

constexpr int64_t kGiB = int64_t{1} << 30;

bool MakeBigStream(const std::string& path) {
  const std::string base = path + ".base";
  const std::string command =
      "ffmpeg -v error -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 250 -pix_fmt yuv420p -f yuv4mpegpipe - "
      "| x264 --quiet --demuxer y4m -o '" +
      base + "' - 2>/dev/null";
  std::printf("generating %s with x264...\n", path.c_str());
  if (std::system(command.c_str()) != 0) return false;
  std::ifstream in(base, std::ios::binary);
  const std::string chunk((std::istreambuf_iterator<char>(in)), {});
  fs::remove(base);
  if (chunk.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (int64_t written = 0; written < kGiB; written += static_cast<int64_t>(chunk.size())) out << chunk;
  return static_cast<bool>(out);
}

bool MakeTinyUnits(const std::string& path, int64_t units) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<char> block;
  for (int i = 0; i < 65536; ++i) block.insert(block.end(), {0, 0, 1, 0x09, static_cast<char>(0xF0)});
  for (int64_t done = 0; done < units; done += 65536)
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  return static_cast<bool>(out);
}

double IndexSeconds(const std::string& path, int64_t& units) {
  const auto start = Clock::now();
  TH264MapperThread mapper;
  if (!mapper.SetH264MapperFile(path, 0, 0)) return -1;
  // A millisecond, as a caller would poll: waking more often takes the core
  // the indexer's two threads share with this one.
  while (!mapper.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  units = mapper.MapCount();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double ReadSeconds(const std::string& path) {
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  // Page-aligned, as the indexer's window is: the kernel's copy is much slower
  // into a buffer that starts inside a cache line.
  std::unique_ptr<uint8_t, decltype(&std::free)> buffer(
      static_cast<uint8_t*>(std::aligned_alloc(4096, velarin::TWindowScanner::kDefaultWindowSize)), &std::free);
  int64_t offset = 0;
  for (ssize_t got; (got = ::pread(fd, buffer.get(), velarin::TWindowScanner::kDefaultWindowSize, offset)) > 0;) {
    offset += got;
  }
  ::close(fd);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string big = argc > 1 ? argv[1] : "build/bench_stream.264";
  const std::string tiny = argc > 2 ? argv[2] : "build/bench_tiny_units.264";

  if (!fs::exists(big) || fs::file_size(big) < static_cast<uintmax_t>(kGiB)) {
    if (!MakeBigStream(big)) {
      std::fprintf(stderr, "cannot generate %s (x264 and ffmpeg are needed)\n", big.c_str());
      return 1;
    }
  }
  const double size_mib = static_cast<double>(fs::file_size(big)) / (1 << 20);
  ReadSeconds(big);  // bring the file into the page cache
  std::vector<double> index_times, read_times;
  int64_t units = 0;
  // Nine rounds: on a shared machine the ratio of medians of five moved
  // between 1.0 and 2.1 from one run to the next while a neighbour was busy.
  for (int round = 0; round < 9; ++round) {
    read_times.push_back(ReadSeconds(big));
    index_times.push_back(IndexSeconds(big, units));
  }
  const double t_index = Median(index_times), t_read = Median(read_times);
  std::printf("stream %s: %.0f MiB, %lld units\n", big.c_str(), size_mib, static_cast<long long>(units));
  std::printf("index: median %.3f s (%.0f MiB/s); read with 20 MiB reads: median %.3f s (%.0f MiB/s)\n", t_index,
              size_mib / t_index, t_read, size_mib / t_read);
  std::printf("index / read = %.2f (target <= 1.1)\n", t_index / t_read);

  const int64_t tiny_units = 5500000;
  if (!fs::exists(tiny) && !MakeTinyUnits(tiny, tiny_units)) {
    std::fprintf(stderr, "cannot write %s\n", tiny.c_str());
    return 1;
  }
  const int64_t before = ResidentBytes();
  int64_t mapped = 0;
  {
    TH264MapperThread mapper;
    if (!mapper.SetH264MapperFile(tiny, 0, 0)) return 1;
    while (!mapper.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mapped = mapper.MapCount();
    const int64_t growth = ResidentBytes() - before;
    // The growth includes the indexer's read buffers, the same few MiB for any file.
    std::printf("map of %lld units: resident growth %.1f MiB = %.2f bytes/unit (target <= 40)\n",
                static_cast<long long>(mapped), growth / 1048576.0, static_cast<double>(growth) / mapped);
  }
  return 0;
}
