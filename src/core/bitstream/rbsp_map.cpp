#include "bitstream/rbsp_map.h"

#include <algorithm>

namespace velarin {

TRbspMap::TRbspMap(int64_t Offset, const std::vector<int32_t>& Removed) : FOffset(Offset) {
  FShifts.reserve(Removed.size());
  FDropped.reserve(Removed.size());
  for (size_t i = 0; i < Removed.size(); ++i) {
    FShifts.push_back(int64_t{Removed[i]} - static_cast<int64_t>(i));
    FDropped.push_back(Offset + Removed[i]);
  }
}

int64_t TRbspMap::RbspBit(int64_t FileBit) const {
  const int64_t dropped = std::lower_bound(FDropped.begin(), FDropped.end(), FileBit / 8) - FDropped.begin();
  return FileBit - 8 * (FOffset + dropped);
}

bool TRbspMap::IsDropped(int64_t FileOffset) const {
  return std::binary_search(FDropped.begin(), FDropped.end(), FileOffset);
}

std::vector<int64_t> TRbspMap::DroppedIn(int64_t From, int64_t To) const {
  return {std::lower_bound(FDropped.begin(), FDropped.end(), From),
          std::lower_bound(FDropped.begin(), FDropped.end(), To)};
}

int64_t TRbspMap::FileBit(int64_t Bit) const {
  const int64_t byte = Bit >> 3;
  const int64_t dropped = std::upper_bound(FShifts.begin(), FShifts.end(), byte) - FShifts.begin();
  return 8 * (FOffset + byte + dropped) + (Bit & 7);
}

TBitPlace TRbspMap::Place(int64_t First, int64_t Bits, TElementCode Code) const {
  const int64_t first = FileBit(First);
  return {first, Bits, Bits > 0 ? FileBit(First + Bits - 1) + 1 : first, Code};
}

}  // namespace velarin
