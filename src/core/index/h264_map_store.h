// The NAL map: records in increasing Offset, appended by one writer (the
// indexer thread) and read by any number of readers without a lock.
//
// Records live in fixed blocks of 65536 (2 MiB each) reached through a
// directory that never moves, so an append never copies or reallocates what
// readers may be looking at, and the map costs 33 bytes per unit (the record
// and the unit's header byte) plus at most one partly filled block. The writer fills a slot and then publishes it by
// storing the new count with release order; a reader that loads the count with
// acquire order may read every record below it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "index/h264_map.h"

namespace velarin {

class TH264MapStore {
 public:
  static constexpr int kBlockBits = 16;
  static constexpr int64_t kBlockSize = int64_t{1} << kBlockBits;
  // 65536 blocks of 65536 records: 2^32 units, far more than a file of
  // 4-byte units that fits on a disk of today.
  static constexpr int64_t kMaxBlocks = int64_t{1} << 16;

  TH264MapStore();
  ~TH264MapStore();
  TH264MapStore(const TH264MapStore&) = delete;
  TH264MapStore& operator=(const TH264MapStore&) = delete;

  // Writer side. False when the map is full; throws std::bad_alloc when a new
  // block cannot be allocated.
  bool Append(const TH264Map& Record, uint8_t Header);

  // Records published so far.
  int64_t Count() const { return FCount.load(std::memory_order_acquire); }
  // Index must be below a count this thread has loaded.
  const TH264Map& At(int64_t Index) const { return FBlocks[Index >> kBlockBits][Index & (kBlockSize - 1)]; }
  // The unit's header byte, kept beside its record so that a listing needs
  // no read of the file.
  uint8_t HeaderAt(int64_t Index) const { return FHeaders[Index >> kBlockBits][Index & (kBlockSize - 1)]; }

  // Within the first Count records: the first index whose Offset is >= Offset
  // (LowerBound) or > Offset (UpperBound); Count when there is none.
  int64_t LowerBound(int64_t Offset, int64_t Count) const;
  int64_t UpperBound(int64_t Offset, int64_t Count) const;

 private:
  // The directories; block pointers are set before the records they hold are published.
  std::unique_ptr<TH264Map*[]> FBlocks;
  std::unique_ptr<uint8_t*[]> FHeaders;
  std::atomic<int64_t> FCount{0};
};

}  // namespace velarin
