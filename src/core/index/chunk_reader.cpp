#include "index/chunk_reader.h"

#include <algorithm>
#include <chrono>

#include "index/window_scanner.h"

namespace velarin {
namespace {

// On demand, a piece is what one search step needs at most, and is scanned
// while it is still in the cache.
constexpr int64_t kDemandPieceBytes = int64_t{1} << 22;
// Ahead, the reader publishes its progress after every piece and looks at
// the stop flag before each. Scanning is faster than reading, so the walk
// mostly waits for the reader: larger pieces mean fewer wake-ups, each of
// which costs a trip through the scheduler on a busy machine.
constexpr int64_t kAheadPieceBytes = int64_t{1} << 22;
// A waiting walk looks at the stop flag at least this often.
constexpr auto kStopPoll = std::chrono::milliseconds(20);

}  // namespace

TChunkReader::TChunkReader(const TReadOnlyFile& File, int64_t ChunkSize, int64_t Headroom, uint8_t* const Buffers[2],
                           bool Threaded, const std::atomic<bool>& Stop)
    : FFile(File),
      FChunkSize(ChunkSize),
      FHeadroom(Headroom),
      FBuffers{Buffers[0], Buffers[1]},
      FThreaded(Threaded),
      FStop(Stop) {}

TChunkReader::~TChunkReader() { Halt(); }

void TChunkReader::Start(int64_t Offset, int64_t End) {
  Halt();
  FStart = Offset;
  FEnd = End;
  FSlots[0] = TSlot{};
  FSlots[1] = TSlot{};
  FWalkChunk = 0;
  FQuit = false;
  FReaderEnded = false;
  if (FThreaded) FThread = std::thread([this] { Run(); });
}

void TChunkReader::Halt() {
  if (!FThread.joinable()) return;
  {
    std::lock_guard lock(FLock);
    FQuit = true;
  }
  FChanged.notify_all();
  FThread.join();
}

void TChunkReader::BeginChunk(TSlot& Slot, int64_t K) const {
  Slot = TSlot{};
  Slot.Chunk = K;
  Slot.Progress.Want = std::clamp<int64_t>(FEnd - ChunkOffset(K), 0, FChunkSize);
  Slot.Done = Slot.Progress.Want == 0;
}

int64_t TChunkReader::ReadPiece(const TSlot& Slot, int64_t Piece) const {
  const int64_t filled = Slot.Progress.Filled;
  return FFile.ReadAt(ChunkOffset(Slot.Chunk) + filled, ChunkData(Slot.Chunk) + filled, Piece);
}

void TChunkReader::Account(TSlot& Slot, int64_t Piece, int64_t Got) {
  if (Got < 0) {
    Slot.Failed = Slot.Done = true;
    return;
  }
  Slot.Progress.Filled += Got;
  // A short read: the file ends here, whatever its size was.
  if (Got < Piece) Slot.Progress.Want = Slot.Progress.Filled;
  Slot.Done = Slot.Progress.Filled >= Slot.Progress.Want;
}

void TChunkReader::Run() {
  for (int64_t k = 0; ChunkOffset(k) < FEnd; ++k) {
    TSlot& slot = FSlots[k & 1];
    {
      // The buffer is free once the walk has moved past the chunk it held.
      std::unique_lock lock(FLock);
      FChanged.wait(lock, [&] { return FQuit || FWalkChunk >= k - 1; });
      if (FQuit) break;
      BeginChunk(slot, k);
    }
    bool done = slot.Done;
    while (!done && !Stopped()) {
      // Only this thread changes the slot's progress, so it may read it unlocked.
      const int64_t piece = std::min(slot.Progress.Want - slot.Progress.Filled, kAheadPieceBytes);
      const int64_t got = ReadPiece(slot, piece);
      {
        std::lock_guard lock(FLock);
        if (FQuit) break;
        Account(slot, piece, got);
        done = slot.Done;
      }
      FChanged.notify_all();
    }
    if (!done || slot.Failed || slot.Progress.Want < FChunkSize) break;
  }
  {
    std::lock_guard lock(FLock);
    FReaderEnded = true;
  }
  FChanged.notify_all();
}

TScanResult TChunkReader::Fill(int64_t K, int64_t Upto, TProgress& Progress) {
  return FThreaded ? FillThreaded(K, Upto, Progress) : FillHere(K, Upto, Progress);
}

TScanResult TChunkReader::FillThreaded(int64_t K, int64_t Upto, TProgress& Progress) {
  std::unique_lock lock(FLock);
  if (FWalkChunk != K) {
    FWalkChunk = K;
    FChanged.notify_all();
  }
  const TSlot& slot = FSlots[K & 1];
  while (true) {
    if (Stopped()) return TScanResult::Cancelled;
    const bool mine = slot.Chunk == K;
    if (mine && slot.Failed) return TScanResult::ReadError;
    if (mine && (slot.Done || slot.Progress.Filled >= Upto)) {
      Progress = slot.Progress;
      return TScanResult::Completed;
    }
    // The walk asks only for chunks that exist, so a reader that ended
    // without this one was stopped.
    if (FReaderEnded) return TScanResult::Cancelled;
    FChanged.wait_for(lock, kStopPoll);
  }
}

TScanResult TChunkReader::FillHere(int64_t K, int64_t Upto, TProgress& Progress) {
  TSlot& slot = FSlots[0];
  if (slot.Chunk != K) BeginChunk(slot, K);
  while (!slot.Done && slot.Progress.Filled < Upto) {
    if (Stopped()) return TScanResult::Cancelled;
    const int64_t piece = std::min(slot.Progress.Want - slot.Progress.Filled, kDemandPieceBytes);
    Account(slot, piece, ReadPiece(slot, piece));
  }
  if (slot.Failed) return TScanResult::ReadError;
  Progress = slot.Progress;
  return TScanResult::Completed;
}

}  // namespace velarin
