#include "document/unit_bounds.h"

#include <algorithm>
#include <memory>

#include "bitstream/start_code.h"

namespace velarin {

int64_t UnitOffsetAt(const TReadOnlyFile& File, int64_t Position) {
  if (Position <= 0) return Position;
  // A start code is at most four bytes: one covering Position begins at most
  // three bytes before it. The earliest match is the one a forward scan finds.
  const int64_t from = std::max<int64_t>(Position - 3, 0);
  uint8_t bytes[8] = {};
  const int64_t got = File.ReadAt(from, bytes, static_cast<int64_t>(sizeof bytes));
  for (int64_t q = 0; q <= Position - from && q < got; ++q) {
    const int length = StartCodeLength(bytes + q, got - q);
    if (length > 0 && from + q + length > Position) return from + q;
  }
  return Position;
}

int64_t NextStartCodeFrom(const TReadOnlyFile& File, int64_t From) {
  constexpr int64_t kChunk = 4 << 20;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kChunk]);
  int64_t at = From;
  for (;;) {
    const int64_t got = File.ReadAt(at, buffer.get(), kChunk);
    if (got < 0) return -1;
    if (got == 0) return at;
    const int64_t found = FindStartCode(buffer.get(), got, 0);
    if (found >= 0) return at + found;
    if (got < 4) return at + got;
    // The last three bytes may begin a start code that the next read completes.
    at += got - 3;
  }
}

}  // namespace velarin
