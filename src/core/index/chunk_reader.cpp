#include "index/chunk_reader.h"

#include <algorithm>
#include <chrono>

#include "index/window_scanner.h"

namespace velarin {
namespace {

// A piece is small enough that the walk scans the pieces it read itself while
// they are in its core's cache, and large enough that claiming one and
// publishing its progress cost nothing beside the copy.
constexpr int64_t kPieceBytes = int64_t{1} << 20;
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

bool TChunkReader::Claim(TSlot& Slot, TClaimer Who, TClaim& Piece) const {
  if (Slot.Failed || Slot.Claimed >= Slot.Progress.Want) return false;
  Piece = {Slot.Claimed, std::min(Slot.Progress.Want - Slot.Claimed, kPieceBytes)};
  Slot.Claimed += Piece.Bytes;
  Slot.Reading[Who] = Piece;
  return true;
}

int64_t TChunkReader::ReadPiece(int64_t Chunk, const TClaim& Piece) const {
  return FFile.ReadAt(ChunkOffset(Chunk) + Piece.Start, ChunkData(Chunk) + Piece.Start, Piece.Bytes);
}

void TChunkReader::Account(TSlot& Slot, TClaimer Who, int64_t Got) {
  const TClaim piece = Slot.Reading[Who];
  Slot.Reading[Who] = TClaim{};
  if (Got < 0) {
    Slot.Failed = Slot.Done = true;
    return;
  }
  TProgress& progress = Slot.Progress;
  // A short read: the file ends here, whatever its size was.
  if (Got < piece.Bytes) progress.Want = std::min(progress.Want, piece.Start + Got);
  int64_t filled = Slot.Claimed;
  for (const TClaim& other : Slot.Reading)
    if (other.Start >= 0) filled = std::min(filled, other.Start);
  progress.Filled = std::min(filled, progress.Want);
  Slot.Done = progress.Filled >= progress.Want;
}

void TChunkReader::Run() {
  for (int64_t k = 0; ChunkOffset(k) < FEnd; ++k) {
    std::unique_lock lock(FLock);
    // The buffer is free once the walk has moved past the chunk it held.
    FChanged.wait(lock, [&] { return FQuit || FWalkChunk >= k - 1; });
    if (FQuit) return;
    // The walk read the chunks it has passed by itself.
    k = std::max(k, FWalkChunk);
    if (ChunkOffset(k) >= FEnd) return;
    TSlot& slot = SlotOf(k);
    if (slot.Chunk != k) BeginChunk(slot, k);
    for (TClaim piece; !Stopped() && Claim(slot, kReaderThread, piece);) {
      lock.unlock();
      const int64_t got = ReadPiece(k, piece);
      lock.lock();
      if (FQuit) return;
      Account(slot, kReaderThread, got);
      FChanged.notify_all();
    }
    // The walk reads the rest of a chunk that ended early (or failed) itself
    // and asks for no chunk after it.
    if (Stopped() || slot.Failed || slot.Progress.Want < FChunkSize) return;
  }
}

TScanResult TChunkReader::Fill(int64_t K, int64_t Upto, TProgress& Progress) {
  std::unique_lock lock(FLock);
  if (FWalkChunk != K) {
    FWalkChunk = K;
    FChanged.notify_all();
  }
  TSlot& slot = SlotOf(K);
  if (slot.Chunk != K) BeginChunk(slot, K);
  while (true) {
    if (Stopped()) return TScanResult::Cancelled;
    if (slot.Failed) return TScanResult::ReadError;
    if (slot.Done || slot.Progress.Filled >= Upto) {
      Progress = slot.Progress;
      return TScanResult::Completed;
    }
    TClaim piece;
    if (Claim(slot, kWalk, piece)) {
      lock.unlock();
      const int64_t got = ReadPiece(K, piece);
      lock.lock();
      Account(slot, kWalk, got);
      FChanged.notify_all();
      continue;
    }
    // The rest is being read by the reader thread.
    FChanged.wait_for(lock, kStopPoll);
  }
}

}  // namespace velarin
