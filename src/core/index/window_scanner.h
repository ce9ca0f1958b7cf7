// The window walk shared by the indexer and the direct file scans: reads a file
// in windows of a fixed buffer and splits it into NAL units by the start-code
// rule, so that the units found equal those of a single pass over the whole
// file in memory, wherever the window edges fall.
//
// Forward, a unit cut by the window end starts the next window; a unit longer
// than the whole window is measured by reading on, window by window, to its true
// end, and a stretch without any start code is skipped keeping its last three
// bytes, so a start code across the edge is still found. Backward, units are
// found from the 00 00 01 bytes downwards (a zero before them makes the
// four-byte form), which gives exactly the units of the forward rule.
//
// Every search stops at the window's data: nothing reads past it, and the
// buffer still keeps zeroed guard bytes after its capacity. The stop flag is
// tested before every unit and every few MiB of a long search or read.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "io/read_only_file.h"
#include "index/h264_map.h"

namespace velarin {

enum class TScanResult {
  Completed,  // the range was walked to its end
  Stopped,    // the sink asked to stop
  Cancelled,  // the stop flag was raised
  ReadError,
};

class TUnitSink {
 public:
  virtual ~TUnitSink() = default;
  // One unit, peeked; answers false to end the walk.
  virtual bool OnUnit(const TH264Map& Unit) = 0;
};

class TWindowScanner {
 public:
  static constexpr int32_t kDefaultWindowSize = 20971520;  // 20 MiB
  // Room for a start code, the header and the whole slice-header peek, with
  // plenty to spare for the backward tail.
  static constexpr int32_t kMinWindowSize = 64;
  static constexpr int32_t kGuardBytes = 8;

  // Reader and Stop are borrowed and must outlive the scanner. The window
  // buffer is allocated here, once. WindowSize is raised to kMinWindowSize.
  TWindowScanner(const TReadOnlyFile& Reader, int32_t WindowSize, const std::atomic<bool>& Stop);

  int32_t WindowSize() const { return FWindowSize; }

  // Every unit whose start code begins at or after Start and whose header byte
  // lies before End, in file order, with its full size (clamped to INT32_MAX).
  TScanResult WalkForward(int64_t Start, int64_t End, TUnitSink& Sink);

  // The units whose start code begins in [Lo, Hi), nearest to Hi first, from one
  // window; Hi - Lo must not exceed BackwardSpan(). NextStart is the start of the
  // unit just above (or -1 when not known yet) and is moved down to each unit
  // found. A unit whose end lies beyond the window is handed over with
  // NALUnitSize -1; MeasureUnit gives its size once the walk is done.
  TScanResult WalkBackward(int64_t Lo, int64_t Hi, int64_t End, int64_t& NextStart, TUnitSink& Sink);
  int64_t BackwardSpan() const { return BackwardSpanFor(FWindowSize); }
  static int64_t BackwardSpanFor(int32_t WindowSize);

  // Size of the unit whose start code begins at UnitOffset (reads windows from
  // it; the window's contents are lost).
  TScanResult MeasureUnit(int64_t UnitOffset, int64_t End, int32_t& Size);

 private:
  // A window of the forward walk: Want bytes at Offset, of which Filled are read.
  struct TWindowFill {
    int64_t Offset;
    int64_t Want;  // lowered to Filled when the file ends early
    int64_t Filled;
  };
  // Reads on until Upto bytes of the window (or all of it) are in the buffer.
  TScanResult FillTo(TWindowFill& Window, int64_t Upto);
  // The first start code of the window at or after From, reading on as needed; -1 when none.
  TScanResult FindCodeIn(TWindowFill& Window, int64_t From, int64_t& Found);
  // Fills the window with up to Count bytes at Offset; Read gets the number read.
  TScanResult ReadWindow(int64_t Offset, int64_t Count, int64_t& Read);
  // FindStartCode over the window's first Length bytes from From, a slice at a
  // time so the stop flag is seen; Found is -1 when there is none.
  TScanResult FindCode(int64_t Length, int64_t From, int64_t& Found) const;
  // Offset of the first start code at or after From, reading windows from it;
  // Found false when End comes first (then EndOffset is where the data ends).
  TScanResult FindCodeFrom(int64_t From, int64_t End, int64_t& EndOffset, bool& Found);
  // The unit at window index Start: NALByteIdx CodeLength, size Size (-1 when
  // unknown), peeked from the Available bytes of the window after its start.
  TH264Map MakeUnit(int64_t WindowOffset, int64_t Start, int32_t CodeLength, int64_t Size, int64_t Available) const;
  bool StopRequested() const { return FStop.load(std::memory_order_relaxed); }

  const TReadOnlyFile& FReader;
  const std::atomic<bool>& FStop;
  const int32_t FWindowSize;
  struct TAlignedFree {
    void operator()(uint8_t* Buffer) const;
  };
  // Page-aligned: the kernel copies into an aligned buffer about twice as fast
  // as into one that starts 16 bytes into a cache line, as plain new[] gives.
  std::unique_ptr<uint8_t[], TAlignedFree> FBuffer;
};

// Clamps a 64-bit unit or frame size to the 32-bit fields of the records.
int32_t ClampSize(int64_t Size);

}  // namespace velarin
