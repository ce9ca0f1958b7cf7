// TChunkReader feeds the forward window walk: it reads a file front to back in
// chunks of a fixed size, chunk K into buffer K % 2 right after a headroom in
// which the walk puts the tail of the previous window, so that a unit cut by a
// chunk's end continues in one piece of memory.
//
// A chunk is read in pieces, each claimed by whichever thread comes for it
// first. With a thread of its own the reader claims the pieces of the chunk
// after the walk's (two buffers), and the walk, rather than wait, claims the
// next unread piece of its own chunk and reads it itself: one copy out of the
// page cache runs on each core, and the walk scans the pieces it read while
// they are still in its cache. Without a thread the walk reads every piece
// into a single buffer. Either way the walk sees the same bytes in the same
// places.
//
// A read that returns less than asked ends the file there (it may have shrunk
// while being read): the chunk's Want drops to what was read and no chunk
// follows. The reader never reads at or beyond End, so a file that grows is
// read as it was.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "io/read_only_file.h"

namespace velarin {

enum class TScanResult;

class TChunkReader {
 public:
  // How much of a chunk is in its buffer.
  struct TProgress {
    int64_t Want = 0;    // bytes the chunk has (lowered when the file ends early)
    int64_t Filled = 0;  // bytes read so far
  };

  // Buffers[0] (and Buffers[1] when Threaded) each hold Headroom + ChunkSize
  // bytes; all are borrowed.
  TChunkReader(const TReadOnlyFile& File, int64_t ChunkSize, int64_t Headroom, uint8_t* const Buffers[2], bool Threaded,
               const std::atomic<bool>& Stop);
  // Stops the thread.
  ~TChunkReader();
  TChunkReader(const TChunkReader&) = delete;
  TChunkReader& operator=(const TChunkReader&) = delete;

  // Starts chunk 0 at Offset; no chunk reaches End. Stops a previous run first.
  void Start(int64_t Offset, int64_t End);
  // Stops the thread; the buffers are then the caller's until the next Start.
  void Halt();

  // Where chunk K's bytes begin; the Headroom bytes before them are the walk's.
  uint8_t* ChunkData(int64_t K) const { return FBuffers[FThreaded ? K & 1 : 0] + FHeadroom; }
  int64_t ChunkOffset(int64_t K) const { return FStart + K * FChunkSize; }
  int64_t ChunkSize() const { return FChunkSize; }

  // Reads, or waits, until chunk K holds at least Upto bytes, or all it will
  // ever hold. Chunks are asked for in order; asking for chunk K hands the
  // buffer of chunk K - 1 back to the reader, so the walk must have copied what
  // it keeps of that chunk into chunk K's headroom first.
  TScanResult Fill(int64_t K, int64_t Upto, TProgress& Progress);

 private:
  // The two threads that claim pieces.
  enum TClaimer { kReaderThread, kWalk };
  // A piece handed to one claimer: Bytes at Start of the chunk.
  struct TClaim {
    int64_t Start = -1;
    int64_t Bytes = 0;
  };
  // One chunk's state, under FLock. Pieces are claimed in order, so the bytes
  // read without a gap end where the first claim still being read begins.
  struct TSlot {
    int64_t Chunk = -1;  // the chunk it holds
    TProgress Progress;
    int64_t Claimed = 0;  // bytes handed out so far
    TClaim Reading[2];    // each claimer's piece in flight (Start -1: none)
    bool Done = false;    // read completely, or ended early
    bool Failed = false;
  };
  void Run();
  TSlot& SlotOf(int64_t K) { return FSlots[FThreaded ? K & 1 : 0]; }
  void BeginChunk(TSlot& Slot, int64_t K) const;
  // The next piece of Slot's chunk for Who, or false when every piece is
  // claimed. Under FLock.
  bool Claim(TSlot& Slot, TClaimer Who, TClaim& Piece) const;
  // Reads a claimed piece into the chunk's buffer, outside FLock: the bytes read, or -1.
  int64_t ReadPiece(int64_t Chunk, const TClaim& Piece) const;
  // Counts Got bytes of Who's piece into Slot. Under FLock.
  static void Account(TSlot& Slot, TClaimer Who, int64_t Got);
  bool Stopped() const { return FStop.load(std::memory_order_relaxed); }

  const TReadOnlyFile& FFile;
  const int64_t FChunkSize;
  const int64_t FHeadroom;
  uint8_t* const FBuffers[2];
  const bool FThreaded;
  const std::atomic<bool>& FStop;
  int64_t FStart = 0;
  int64_t FEnd = 0;

  // Guards the slots and the walk's place; the reads themselves run unlocked.
  std::mutex FLock;
  std::condition_variable FChanged;
  TSlot FSlots[2];
  int64_t FWalkChunk = 0;  // the chunk the walk is on
  bool FQuit = false;
  std::thread FThread;
};

}  // namespace velarin
