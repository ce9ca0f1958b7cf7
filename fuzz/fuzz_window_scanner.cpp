// Random bytes as a stream file, walked with a small window forward and window
// by window backward: both must give exactly the units of a plain byte-by-byte
// split of the whole buffer. The first byte picks the window size.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "index/window_scanner.h"
#include "io/read_only_file.h"
#include "../tests/support/nal_split.h"

namespace {

using velarin::TH264Map;

struct TPlainUnit {
  int64_t Offset;
  int32_t NALByteIdx, NALUnitType;
  int64_t NALUnitSize;
};

std::vector<TPlainUnit> PlainSplit(const uint8_t* d, size_t n) {
  std::vector<TPlainUnit> units;
  for (const velarin::test::TNALSpan& unit : velarin::test::SplitNALUnits(d, n))
    units.push_back({static_cast<int64_t>(unit.Offset), unit.CodeLength, unit.Type, static_cast<int64_t>(unit.Size())});
  return units;
}

// Collects the units; the bytes handed over with one must be the stream's.
struct TCollect : velarin::TUnitSink {
  explicit TCollect(const uint8_t* Stream) : Stream(Stream) {}
  bool OnUnit(const TH264Map& Unit, uint8_t Header, const uint8_t* Whole) override {
    if (Header != Stream[Unit.Offset + Unit.NALByteIdx]) std::abort();
    if (Whole != nullptr &&
        (Unit.NALUnitSize < 0 || std::memcmp(Whole, Stream + Unit.Offset, static_cast<size_t>(Unit.NALUnitSize)) != 0))
      std::abort();
    Units.push_back(Unit);
    return true;
  }
  const uint8_t* Stream;
  std::vector<TH264Map> Units;
};

bool Same(const TH264Map& a, const TPlainUnit& b) {
  return a.Offset == b.Offset && a.NALByteIdx == b.NALByteIdx && a.NALUnitType == b.NALUnitType &&
         a.NALUnitSize == b.NALUnitSize;
}

bool SamePeek(const TH264Map& a, const TH264Map& b) {
  return a.FirstMBInSlice == b.FirstMBInSlice && a.SliceType == b.SliceType;
}

// The stream lives in an anonymous memory file, opened by path like any file.
int MemoryFile() {
  static const int fd = memfd_create("velarin_fuzz_stream", 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t window = velarin::TWindowScanner::kMinWindowSize + data[0] % 64;
  const auto read_ahead = data[0] & 0x80 ? velarin::TReadAhead::Thread : velarin::TReadAhead::Off;
  ++data, --size;
  const int fd = MemoryFile();
  if (fd < 0 || ::ftruncate(fd, 0) != 0) std::abort();
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  velarin::TReadOnlyFile reader;
  if (!reader.Open("/proc/self/fd/" + std::to_string(fd))) std::abort();
  std::atomic<bool> stop{false};
  velarin::TWindowScanner scanner(reader, window, stop, read_ahead);
  const int64_t end = static_cast<int64_t>(size);
  const std::vector<TPlainUnit> plain = PlainSplit(data, size);

  TCollect forward(data);
  if (scanner.WalkForward(0, end, forward) != velarin::TScanResult::Completed) std::abort();
  if (forward.Units.size() != plain.size()) std::abort();
  for (size_t i = 0; i < plain.size(); ++i) {
    if (!Same(forward.Units[i], plain[i])) std::abort();
  }

  TCollect backward(data);
  int64_t next_start = -1;
  for (int64_t hi = end; hi > 0;) {
    const int64_t lo = std::max<int64_t>(0, hi - scanner.BackwardSpan());
    if (scanner.WalkBackward(lo, hi, end, next_start, backward) != velarin::TScanResult::Completed) std::abort();
    hi = lo;
  }
  if (backward.Units.size() != plain.size()) std::abort();
  if (!backward.Units.empty() && backward.Units.front().NALUnitSize < 0) {
    if (scanner.MeasureUnit(backward.Units.front().Offset, end, backward.Units.front().NALUnitSize) !=
        velarin::TScanResult::Completed) {
      std::abort();
    }
  }
  for (size_t i = 0; i < plain.size(); ++i) {
    const TH264Map& unit = backward.Units[plain.size() - 1 - i];
    if (!Same(unit, plain[i]) || !SamePeek(unit, forward.Units[i])) std::abort();
  }
  return 0;
}
