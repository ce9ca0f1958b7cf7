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
// The forward walk reads through a TChunkReader: a window is the tail of the
// previous one (a cut unit, or the last bytes of a stretch without a code)
// followed by the next chunk of the file, so with read-ahead the next chunk is
// read while the current one is scanned, and both threads read. A read that
// comes back short ends the walk there, however large the file was when the
// walk began.
//
// Every search stops at the window's data: nothing reads past it, and the
// buffer still keeps zeroed guard bytes after its capacity. The stop flag is
// tested before every unit and every few MiB of a long search or read.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

#include "index/chunk_reader.h"
#include "index/h264_map.h"
#include "io/read_only_file.h"

namespace velarin {

enum class TReadAhead {
  Off,     // read as the walk needs it (short direct scans)
  Thread,  // read on a thread of its own as well as the walk's (the indexer)
};

enum class TScanResult {
  Completed,  // the range was walked to its end
  Stopped,    // the sink asked to stop
  Cancelled,  // the stop flag was raised
  ReadError,
};

class TUnitSink {
 public:
  virtual ~TUnitSink() = default;
  // One unit, peeked, with its header byte; answers false to end the walk.
  // Whole is the unit's NALUnitSize bytes from its start code when the window
  // holds all of them (null otherwise), valid during the call only.
  virtual bool OnUnit(const TH264Map& Unit, uint8_t Header, const uint8_t* Whole) = 0;
};

class TWindowScanner {
 public:
  static constexpr int32_t kDefaultWindowSize = 20971520;  // 20 MiB
  // Room for a start code, the header and the whole slice-header peek, with
  // plenty to spare for the backward tail.
  static constexpr int32_t kMinWindowSize = 64;
  static constexpr int32_t kGuardBytes = 8;

  // Reader and Stop are borrowed and must outlive the scanner. The window
  // buffers are allocated here, once. WindowSize is raised to kMinWindowSize.
  TWindowScanner(const TReadOnlyFile& Reader, int32_t WindowSize, const std::atomic<bool>& Stop,
                 TReadAhead ReadAhead = TReadAhead::Off);

  int32_t WindowSize() const { return FWindowSize; }

  // Every unit whose start code begins at or after Start and whose header byte
  // lies before End, in file order, with its full size. A file that ends
  // before End (it shrank) ends the walk where its data ends.
  TScanResult WalkForward(int64_t Start, int64_t End, TUnitSink& Sink);
  // Where a read since the last forward walk began came back short of the end
  // it was given (the file shrank under it), or -1.
  int64_t ShortEnd() const { return FShortEnd; }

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
  TScanResult MeasureUnit(int64_t UnitOffset, int64_t End, int64_t& Size);

 private:
  // A window of the forward walk: the Carry bytes kept from the previous
  // window, then chunk Chunk of the walk's reader.
  struct TWindowFill {
    const uint8_t* Data;  // the window's first byte
    int64_t Offset;       // its place in the file
    int64_t Chunk;
    int64_t Carry;
    int64_t Want;    // Carry plus the chunk's size, lowered when the file ends early
    int64_t Filled;  // Carry plus the chunk's bytes read so far
    int64_t End;     // the walk's end
    // Known once the window has been read to its end: no window follows.
    bool Last(int64_t ChunkSize) const { return Want - Carry < ChunkSize || Offset + Want >= End; }
  };
  // The window of chunk K with the Carry bytes before it already in place.
  TWindowFill WindowAt(int64_t K, int64_t Carry, int64_t End) const;
  // The window after Window, taking over its last Carry bytes.
  TWindowFill NextWindow(const TWindowFill& Window, int64_t Carry);
  // Reads on until Upto bytes of the window (or all of it) are in the buffer.
  TScanResult FillTo(TWindowFill& Window, int64_t Upto);
  // The first start code of the window at or after From, reading on as needed; -1 when none.
  TScanResult FindCodeIn(TWindowFill& Window, int64_t From, int64_t& Found);
  // The unit at Q has no start code after it in the window and fills more
  // than the headroom: peeks it, reads on to its end and hands it over; Next
  // gets where the walk resumes (-1 when the walk is done).
  TScanResult WalkLongUnit(const TWindowFill& Window, int64_t Q, int32_t CodeLength, int64_t End, TUnitSink& Sink,
                           int64_t& Next);
  // Fills the window with up to Count bytes at Offset; Read gets the number read.
  TScanResult ReadWindow(int64_t Offset, int64_t Count, int64_t& Read);
  // FindStartCode over the window's first Length bytes from From, a slice at a
  // time so the stop flag is seen; Found is -1 when there is none.
  TScanResult FindCode(int64_t Length, int64_t From, int64_t& Found) const;
  // Offset of the first start code at or after From, reading windows from it;
  // Found false when End comes first (then EndOffset is where the data ends).
  TScanResult FindCodeFrom(int64_t From, int64_t End, int64_t& EndOffset, bool& Found);
  // The unit at index Start of Data (file offset DataOffset): NALByteIdx
  // CodeLength, size Size (-1 when unknown), peeked from the Available bytes
  // of the data after its start.
  static TH264Map MakeUnit(const uint8_t* Data, int64_t DataOffset, int64_t Start, int32_t CodeLength, int64_t Size,
                           int64_t Available);
  bool StopRequested() const { return FStop.load(std::memory_order_relaxed); }
  void NoteShortEnd(int64_t At) {
    if (FShortEnd < 0) FShortEnd = At;
  }

  const TReadOnlyFile& FReader;
  const std::atomic<bool>& FStop;
  const int32_t FWindowSize;
  const int32_t FChunkSize;  // of the forward walk
  struct TAlignedFree {
    std::align_val_t Alignment{};
    void operator()(uint8_t* Buffer) const;
  };
  using TBuffer = std::unique_ptr<uint8_t[], TAlignedFree>;
  static TBuffer AllocateBuffer(int64_t Bytes);
  // Page-aligned: the kernel copies into an aligned buffer about twice as fast
  // as into one that starts 16 bytes into a cache line, as plain new[] gives;
  // buffers of a huge page or more are aligned to one and use huge pages.
  // Each holds a window's headroom and a chunk: the backward walk and the
  // direct reads use the first FWindowSize bytes of FBuffer, the forward walk
  // chunk K at FWindowSize in buffer K % 2 (FBuffer only without read-ahead),
  // the tail of the window before it just below.
  TBuffer FBuffer;
  TBuffer FSecondBuffer;
  TChunkReader FChunks;
  int64_t FShortEnd = -1;
};

}  // namespace velarin
