#include "index/window_scanner.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "bitstream/start_code.h"
#include "index/nal_peek.h"

namespace velarin {
namespace {

// How much a single search or read covers between two looks at the stop flag.
constexpr int64_t kStopCheckBytes = int64_t{4} << 20;
// The forward walk reads its window a piece at a time, as far as its searches
// need, so that each piece is scanned while it is still in the cache.
constexpr int64_t kReadPieceBytes = int64_t{1} << 22;
constexpr std::align_val_t kBufferAlignment{4096};
// A start code is at most four bytes, so a search that resumes three bytes
// before the end of what it has seen misses none that crosses that end.
constexpr int64_t kCarryBytes = 3;

// Bytes a backward window reads beyond its upper bound, so the nearest unit's
// header, its peek and usually its end are in the window too.
int64_t BackwardTail(int32_t WindowSize) { return std::min<int64_t>(65536, WindowSize / 2); }

}  // namespace

int32_t ClampSize(int64_t Size) {
  return static_cast<int32_t>(std::min<int64_t>(Size, std::numeric_limits<int32_t>::max()));
}

TWindowScanner::TWindowScanner(const TReadOnlyFile& Reader, int32_t WindowSize, const std::atomic<bool>& Stop)
    : FReader(Reader),
      FStop(Stop),
      FWindowSize(std::max(WindowSize, kMinWindowSize)),
      FBuffer(
          static_cast<uint8_t*>(::operator new[](static_cast<size_t>(FWindowSize) + kGuardBytes, kBufferAlignment))) {
  std::memset(FBuffer.get() + FWindowSize, 0, kGuardBytes);
}

int64_t TWindowScanner::BackwardSpanFor(int32_t WindowSize) {
  WindowSize = std::max(WindowSize, kMinWindowSize);
  return WindowSize - BackwardTail(WindowSize) - 1;
}

void TWindowScanner::TAlignedFree::operator()(uint8_t* Buffer) const { ::operator delete[](Buffer, kBufferAlignment); }

TScanResult TWindowScanner::ReadWindow(int64_t Offset, int64_t Count, int64_t& Read) {
  Read = 0;
  while (Read < Count) {
    if (StopRequested()) return TScanResult::Cancelled;
    const int64_t piece = std::min(Count - Read, kStopCheckBytes);
    const int64_t got = FReader.ReadAt(Offset + Read, FBuffer.get() + Read, piece);
    if (got < 0) return TScanResult::ReadError;
    Read += got;
    if (got < piece) break;
  }
  return TScanResult::Completed;
}

TScanResult TWindowScanner::FindCode(int64_t Length, int64_t From, int64_t& Found) const {
  const uint8_t* data = FBuffer.get();
  while (true) {
    const int64_t limit = std::min(Length, From + kStopCheckBytes);
    Found = FindStartCode(data, limit, From);
    if (Found >= 0 || limit == Length) return TScanResult::Completed;
    if (StopRequested()) return TScanResult::Cancelled;
    From = limit - kCarryBytes;
  }
}

TScanResult TWindowScanner::FindCodeFrom(int64_t From, int64_t End, int64_t& EndOffset, bool& Found) {
  while (true) {
    const int64_t want = std::min<int64_t>(FWindowSize, End - From);
    int64_t n = 0;
    if (want > 0) {
      const TScanResult read = ReadWindow(From, want, n);
      if (read != TScanResult::Completed) return read;
    }
    int64_t at = -1;
    const TScanResult find = FindCode(n, 0, at);
    if (find != TScanResult::Completed) return find;
    if (at >= 0) {
      EndOffset = From + at;
      Found = true;
      return TScanResult::Completed;
    }
    if (n < want || n == 0 || From + n >= End) {
      EndOffset = From + n;
      Found = false;
      return TScanResult::Completed;
    }
    From += n - kCarryBytes;
  }
}

TH264Map TWindowScanner::MakeUnit(int64_t WindowOffset, int64_t Start, int32_t CodeLength, int64_t Size,
                                  int64_t Available) const {
  TH264Map unit;
  ZeroMemoryH264Map(unit);
  unit.Offset = WindowOffset + Start;
  unit.NALByteIdx = CodeLength;
  unit.NALUnitSize = Size < 0 ? -1 : ClampSize(Size);
  // The peek sees only the unit's own bytes, so its result does not depend on
  // where the window happens to end.
  int64_t payload = Available - CodeLength - 1;
  if (Size >= 0) payload = std::min(payload, Size - CodeLength - 1);
  const uint8_t* header = FBuffer.get() + Start + CodeLength;
  ProcessNAL(*header, header + 1, payload, unit);
  return unit;
}

TScanResult TWindowScanner::FillTo(TWindowFill& Window, int64_t Upto) {
  Upto = std::min(Upto, Window.Want);
  while (Window.Filled < Upto) {
    if (StopRequested()) return TScanResult::Cancelled;
    const int64_t piece = std::min(Window.Want - Window.Filled, kReadPieceBytes);
    const int64_t got = FReader.ReadAt(Window.Offset + Window.Filled, FBuffer.get() + Window.Filled, piece);
    if (got < 0) return TScanResult::ReadError;
    Window.Filled += got;
    if (got < piece) Window.Want = Window.Filled;  // the file ends here (it may have shrunk)
  }
  return TScanResult::Completed;
}

TScanResult TWindowScanner::FindCodeIn(TWindowFill& Window, int64_t From, int64_t& Found) {
  while (true) {
    // The first code wholly within the bytes read so far is the first of the
    // whole window: a code that crosses their end begins after it.
    Found = FindStartCode(FBuffer.get(), Window.Filled, From);
    if (Found >= 0 || Window.Filled >= Window.Want) return TScanResult::Completed;
    From = std::max(From, Window.Filled - kCarryBytes);
    const TScanResult fill = FillTo(Window, Window.Filled + 1);
    if (fill != TScanResult::Completed) return fill;
  }
}

TScanResult TWindowScanner::WalkForward(int64_t Start, int64_t End, TUnitSink& Sink) {
  const uint8_t* data = FBuffer.get();
  int64_t pos = std::max<int64_t>(Start, 0);
  while (true) {
    TWindowFill window{pos, std::min<int64_t>(FWindowSize, End - pos), 0};
    if (window.Want <= 0) return TScanResult::Completed;
    // Known once the window has been read to its end: it ends the range or the file.
    auto last = [&] { return window.Want < FWindowSize || pos + window.Want >= End; };
    int64_t p = 0;
    int64_t next_window = -1;
    while (next_window < 0) {
      if (StopRequested()) return TScanResult::Cancelled;
      int64_t q = -1;
      TScanResult step = FindCodeIn(window, p, q);
      if (step != TScanResult::Completed) return step;
      if (q < 0) {
        if (last()) return TScanResult::Completed;
        next_window = pos + window.Want - kCarryBytes;
        break;
      }
      const int32_t code_length = data[q + 2] == 0 ? 4 : 3;
      step = FillTo(window, q + code_length + 1 + kSlicePeekBytes);
      if (step != TScanResult::Completed) return step;
      if (q + code_length >= window.Filled) {
        // The header byte lies beyond the window: the unit starts the next one,
        // or, at the end of the range, the bare start code is no unit.
        if (last()) return TScanResult::Completed;
        next_window = pos + q;
        break;
      }
      int64_t e = -1;
      step = FindCodeIn(window, q + 2, e);
      if (step != TScanResult::Completed) return step;
      if (e < 0 && !last()) {
        if (q > 0) {
          next_window = pos + q;  // cut by the window: the next window begins with it
          break;
        }
        // The unit fills the whole window: peek it now, then read on to its end.
        TH264Map unit = MakeUnit(pos, 0, code_length, -1, window.Filled);
        int64_t end = 0;
        bool found = false;
        step = FindCodeFrom(pos + window.Filled - kCarryBytes, End, end, found);
        if (step != TScanResult::Completed) return step;
        unit.NALUnitSize = ClampSize(end - pos);
        if (!Sink.OnUnit(unit)) return TScanResult::Stopped;
        if (!found) return TScanResult::Completed;
        next_window = end;
        break;
      }
      const int64_t size = e < 0 ? window.Filled - q : e - q;
      if (!Sink.OnUnit(MakeUnit(pos, q, code_length, size, window.Filled - q))) return TScanResult::Stopped;
      if (e < 0) return TScanResult::Completed;
      p = e;
    }
    pos = next_window;
  }
}

TScanResult TWindowScanner::MeasureUnit(int64_t UnitOffset, int64_t End, int32_t& Size) {
  int64_t end = 0;
  bool found = false;
  const TScanResult result = FindCodeFrom(UnitOffset + 2, End, end, found);
  if (result == TScanResult::Completed) Size = ClampSize(end - UnitOffset);
  return result;
}

TScanResult TWindowScanner::WalkBackward(int64_t Lo, int64_t Hi, int64_t End, int64_t& NextStart, TUnitSink& Sink) {
  Hi = std::min(Hi, End);
  Lo = std::max({Lo, Hi - BackwardSpan(), int64_t{0}});
  if (Hi <= Lo) return TScanResult::Completed;
  // One byte below Lo tells whether a 00 00 01 at Lo is the tail of a
  // four-byte code that begins below the range.
  const int64_t base = Lo > 0 ? Lo - 1 : 0;
  const int64_t want = std::min(End, Hi + BackwardTail(FWindowSize)) - base;
  int64_t n = 0;
  const TScanResult read = ReadWindow(base, want, n);
  if (read != TScanResult::Completed) return read;
  const uint8_t* data = FBuffer.get();
  const int64_t data_end = base + n;
  const bool reaches_end = n < want || data_end >= End;
  // The 01 byte of a unit starting in [Lo, Hi) lies in [Lo + 2, Hi + 3).
  const int64_t low = Lo + 2;
  int64_t cur = std::min(Hi + 3, data_end);
  while (cur > low) {
    if (StopRequested()) return TScanResult::Cancelled;
    const int64_t from = std::max(low, cur - kStopCheckBytes);
    const void* hit = memrchr(data + (from - base), 1, static_cast<size_t>(cur - from));
    if (hit == nullptr) {
      cur = from;
      continue;
    }
    const int64_t one = base + (static_cast<const uint8_t*>(hit) - data);
    cur = one;
    if (data[one - 1 - base] != 0 || data[one - 2 - base] != 0) continue;
    const int64_t three = one - 2;  // where 00 00 01 begins
    const bool four = three - 1 >= base && data[three - 1 - base] == 0;
    const int64_t start = four ? three - 1 : three;
    if (start < Lo || start >= Hi) continue;
    const int32_t code_length = four ? 4 : 3;
    if (three + 3 >= data_end) {
      // No header byte before the end of the data: no unit, but it still ends
      // the unit below it.
      NextStart = start;
      continue;
    }
    int64_t size = -1;
    if (NextStart >= 0) {
      size = NextStart - start;
    } else {
      int64_t e = -1;
      const TScanResult find = FindCode(n, start - base + 2, e);
      if (find != TScanResult::Completed) return find;
      if (e >= 0)
        size = e + base - start;
      else if (reaches_end)
        size = data_end - start;
    }
    NextStart = start;
    if (!Sink.OnUnit(MakeUnit(base, start - base, code_length, size, data_end - start))) return TScanResult::Stopped;
  }
  return TScanResult::Completed;
}

}  // namespace velarin
