#include "index/h264_map_store.h"

#include <memory>

namespace velarin {

TH264MapStore::TH264MapStore() : FBlocks(new TH264Map*[kMaxBlocks]()), FHeaders(new uint8_t*[kMaxBlocks]()) {}

TH264MapStore::~TH264MapStore() {
  for (int64_t b = 0; b < kMaxBlocks && FBlocks[b] != nullptr; ++b) {
    delete[] FBlocks[b];
    delete[] FHeaders[b];
  }
}

bool TH264MapStore::Append(const TH264Map& Record, uint8_t Header) {
  const int64_t index = FCount.load(std::memory_order_relaxed);
  const int64_t block = index >> kBlockBits;
  if (block >= kMaxBlocks) return false;
  // Records are written before they are published, so a block needs no
  // initialisation; its pages are touched only as the map grows.
  if (FBlocks[block] == nullptr) {
    // A record block marks both as made, so it is set last.
    std::unique_ptr<uint8_t[]> headers(new uint8_t[kBlockSize]);
    FBlocks[block] = new TH264Map[kBlockSize];
    FHeaders[block] = headers.release();
  }
  FBlocks[block][index & (kBlockSize - 1)] = Record;
  FHeaders[block][index & (kBlockSize - 1)] = Header;
  FCount.store(index + 1, std::memory_order_release);
  return true;
}

int64_t TH264MapStore::LowerBound(int64_t Offset, int64_t Count) const {
  int64_t lo = 0, hi = Count;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (At(mid).Offset < Offset)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int64_t TH264MapStore::UpperBound(int64_t Offset, int64_t Count) const {
  int64_t lo = 0, hi = Count;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (At(mid).Offset <= Offset)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace velarin
