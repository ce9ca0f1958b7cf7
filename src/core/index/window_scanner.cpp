#include "index/window_scanner.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "bitstream/start_code.h"
#include "index/nal_peek.h"

namespace velarin {
namespace {

// How much a single search or read covers between two looks at the stop flag.
constexpr int64_t kStopCheckBytes = int64_t{4} << 20;
// Window buffers of a huge page or more start on a huge-page boundary and ask
// for huge pages: a 20 MiB window then faults in ten pages rather than five
// thousand, and the scan and the kernel's copy miss the TLB less (indexing
// about 8% faster). Where huge pages are off the advice is ignored. Smaller
// buffers (small windows) stay page-aligned, as a 2 MiB alignment of every
// small buffer costs the allocator dearly.
constexpr size_t kPageBytes = 4096;
constexpr size_t kHugePageBytes = size_t{2} << 20;
// The forward walk reads the file in chunks of at most this size behind a
// window's worth of headroom for a unit cut by a chunk's end: the two chunks
// in flight then stay in the processor's last-level cache, so the scan reads
// what the kernel's copy just wrote without going out to memory. With chunks
// of a whole window, indexing a stream of small units took a fifth longer.
constexpr int32_t kChunkBytes = int32_t{4} << 20;
// A start code is at most four bytes, so a search that resumes three bytes
// before the end of what it has seen misses none that crosses that end.
constexpr int64_t kCarryBytes = 3;

// Bytes a backward window reads beyond its upper bound, so the nearest unit's
// header, its peek and usually its end are in the window too.
int64_t BackwardTail(int32_t WindowSize) { return std::min<int64_t>(65536, WindowSize / 2); }

}  // namespace

TWindowScanner::TBuffer TWindowScanner::AllocateBuffer(int64_t Bytes) {
  const auto size = static_cast<size_t>(Bytes);
  const bool huge = size >= kHugePageBytes;
  const std::align_val_t alignment{huge ? kHugePageBytes : kPageBytes};
  TBuffer buffer(static_cast<uint8_t*>(::operator new[](size + kGuardBytes, alignment)), TAlignedFree{alignment});
  if (huge) ::madvise(buffer.get(), size & ~(kHugePageBytes - 1), MADV_HUGEPAGE);
  std::memset(buffer.get() + Bytes, 0, kGuardBytes);
  return buffer;
}

TWindowScanner::TWindowScanner(const TReadOnlyFile& Reader, int32_t WindowSize, const std::atomic<bool>& Stop,
                               TReadAhead ReadAhead)
    : FReader(Reader),
      FStop(Stop),
      FWindowSize(std::max(WindowSize, kMinWindowSize)),
      FChunkSize(std::min(FWindowSize, kChunkBytes)),
      FBuffer(AllocateBuffer(int64_t{FWindowSize} + FChunkSize)),
      FSecondBuffer(ReadAhead == TReadAhead::Thread ? AllocateBuffer(int64_t{FWindowSize} + FChunkSize)
                                                    : TBuffer(nullptr, TAlignedFree{})),
      FChunks(Reader, FChunkSize, FWindowSize, std::array<uint8_t*, 2>{FBuffer.get(), FSecondBuffer.get()}.data(),
              ReadAhead == TReadAhead::Thread, Stop) {}

int64_t TWindowScanner::BackwardSpanFor(int32_t WindowSize) {
  WindowSize = std::max(WindowSize, kMinWindowSize);
  return WindowSize - BackwardTail(WindowSize) - 1;
}

void TWindowScanner::TAlignedFree::operator()(uint8_t* Buffer) const { ::operator delete[](Buffer, Alignment); }

TScanResult TWindowScanner::ReadWindow(int64_t Offset, int64_t Count, int64_t& Read) {
  Read = 0;
  while (Read < Count) {
    if (StopRequested()) return TScanResult::Cancelled;
    const int64_t piece = std::min(Count - Read, kStopCheckBytes);
    const int64_t got = FReader.ReadAt(Offset + Read, FBuffer.get() + Read, piece);
    if (got < 0) return TScanResult::ReadError;
    Read += got;
    if (got < piece) {
      // Every read asks only for bytes below the end it was given.
      NoteShortEnd(Offset + Read);
      break;
    }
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

TH264Map TWindowScanner::MakeUnit(const uint8_t* Data, int64_t DataOffset, int64_t Start, int32_t CodeLength,
                                  int64_t Size, int64_t Available) {
  TH264Map unit;
  ZeroMemoryH264Map(unit);
  unit.Offset = DataOffset + Start;
  unit.NALByteIdx = CodeLength;
  unit.NALUnitSize = Size;
  // The peek sees only the unit's own bytes, so its result does not depend on
  // where the window happens to end.
  int64_t payload = Available - CodeLength - 1;
  if (Size >= 0) payload = std::min(payload, Size - CodeLength - 1);
  const uint8_t* header = Data + Start + CodeLength;
  ProcessNAL(*header, header + 1, payload, unit);
  return unit;
}

TWindowScanner::TWindowFill TWindowScanner::WindowAt(int64_t K, int64_t Carry, int64_t End) const {
  const int64_t offset = FChunks.ChunkOffset(K);
  const int64_t chunk = std::clamp<int64_t>(End - offset, 0, FChunkSize);
  return TWindowFill{FChunks.ChunkData(K) - Carry, offset - Carry, K, Carry, Carry + chunk, Carry, End};
}

TWindowScanner::TWindowFill TWindowScanner::NextWindow(const TWindowFill& Window, int64_t Carry) {
  // The chunk's buffer is not the reader's while the walk is still before it.
  uint8_t* to = FChunks.ChunkData(Window.Chunk + 1) - Carry;
  std::memmove(to, Window.Data + Window.Filled - Carry, static_cast<size_t>(Carry));
  return WindowAt(Window.Chunk + 1, Carry, Window.End);
}

TScanResult TWindowScanner::FillTo(TWindowFill& Window, int64_t Upto) {
  Upto = std::min(Upto, Window.Want);
  if (Window.Filled >= Upto) return TScanResult::Completed;
  TChunkReader::TProgress progress;
  const TScanResult result = FChunks.Fill(Window.Chunk, Upto - Window.Carry, progress);
  if (result != TScanResult::Completed) return result;
  Window.Filled = Window.Carry + progress.Filled;
  if (Window.Carry + progress.Want < Window.Want) {
    // The file ends here (it has shrunk).
    Window.Want = Window.Carry + progress.Want;
    NoteShortEnd(Window.Offset + Window.Want);
  }
  return TScanResult::Completed;
}

TScanResult TWindowScanner::FindCodeIn(TWindowFill& Window, int64_t From, int64_t& Found) {
  while (true) {
    // The first code wholly within the bytes read so far is the first of the
    // whole window: a code that crosses their end begins after it.
    Found = FindStartCode(Window.Data, Window.Filled, From);
    if (Found >= 0 || Window.Filled >= Window.Want) return TScanResult::Completed;
    From = std::max(From, Window.Filled - kCarryBytes);
    const TScanResult fill = FillTo(Window, Window.Filled + 1);
    if (fill != TScanResult::Completed) return fill;
  }
}

TScanResult TWindowScanner::WalkLongUnit(const TWindowFill& Window, int64_t Q, int32_t CodeLength, int64_t End,
                                         TUnitSink& Sink, int64_t& Next) {
  Next = -1;
  TH264Map unit = MakeUnit(Window.Data, Window.Offset, Q, CodeLength, -1, Window.Filled - Q);
  const uint8_t header = Window.Data[Q + CodeLength];
  // The search below reads into the first buffer: the reader must let go of it.
  FChunks.Halt();
  int64_t end = 0;
  bool found = false;
  const TScanResult step = FindCodeFrom(Window.Offset + Window.Filled - kCarryBytes, End, end, found);
  if (step != TScanResult::Completed) return step;
  unit.NALUnitSize = end - unit.Offset;
  if (!Sink.OnUnit(unit, header, nullptr)) return TScanResult::Stopped;
  if (found) Next = end;
  return TScanResult::Completed;
}

TScanResult TWindowScanner::WalkForward(int64_t Start, int64_t End, TUnitSink& Sink) {
  FShortEnd = -1;
  const int64_t headroom = FWindowSize;
  int64_t restart = std::max<int64_t>(Start, 0);
  TWindowFill window{};
  while (true) {
    if (restart >= 0) {
      if (restart >= End) return TScanResult::Completed;
      FChunks.Start(restart, End);
      window = WindowAt(0, 0, End);
      restart = -1;
    }
    const uint8_t* data = window.Data;
    int64_t p = 0;
    bool atCode = false;  // p is where the last unit's search found the next start code
    int64_t carry = -1;   // what the next window takes over
    while (carry < 0 && restart < 0) {
      if (StopRequested()) return TScanResult::Cancelled;
      int64_t q = p;
      TScanResult step = atCode ? TScanResult::Completed : FindCodeIn(window, p, q);
      if (step != TScanResult::Completed) return step;
      if (q < 0) {
        if (window.Last(FChunkSize)) return TScanResult::Completed;
        carry = kCarryBytes;
        break;
      }
      const int32_t code_length = data[q + 2] == 0 ? 4 : 3;
      step = FillTo(window, q + code_length + 1 + kSlicePeekBytes);
      if (step != TScanResult::Completed) return step;
      if (q + code_length >= window.Filled) {
        // The header byte lies beyond the window: the unit starts the next one,
        // or, at the end of the range, the bare start code is no unit.
        if (window.Last(FChunkSize)) return TScanResult::Completed;
        carry = window.Filled - q;
        break;
      }
      int64_t e = -1;
      step = FindCodeIn(window, q + 2, e);
      if (step != TScanResult::Completed) return step;
      if (e < 0 && !window.Last(FChunkSize)) {
        // Cut by the window: the next window begins with it, unless it is
        // already longer than the room for it there.
        carry = window.Filled - q;
        if (carry <= headroom) break;
        step = WalkLongUnit(window, q, code_length, End, Sink, restart);
        if (step != TScanResult::Completed) return step;
        if (restart < 0) return TScanResult::Completed;
        break;
      }
      const int64_t size = e < 0 ? window.Filled - q : e - q;
      if (!Sink.OnUnit(MakeUnit(data, window.Offset, q, code_length, size, window.Filled - q), data[q + code_length],
                       data + q))
        return TScanResult::Stopped;
      if (e < 0) return TScanResult::Completed;
      p = e;
      atCode = true;
    }
    if (restart < 0) window = NextWindow(window, carry);
  }
}

TScanResult TWindowScanner::MeasureUnit(int64_t UnitOffset, int64_t End, int64_t& Size) {
  int64_t end = 0;
  bool found = false;
  const TScanResult result = FindCodeFrom(UnitOffset + 2, End, end, found);
  if (result == TScanResult::Completed) Size = end - UnitOffset;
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
    const bool whole = size >= 0 && start + size <= data_end;
    if (!Sink.OnUnit(MakeUnit(data, base, start - base, code_length, size, data_end - start),
                     data[start - base + code_length], whole ? data + (start - base) : nullptr))
      return TScanResult::Stopped;
  }
  return TScanResult::Completed;
}

}  // namespace velarin
