#include "slice_data/neighbours.h"

namespace velarin {

void TNeighbours::StartSlice(int32_t PicSizeInMbs, int32_t PicWidthInMbs, bool Mbaff) {
  if (FStates.size() != static_cast<size_t>(PicSizeInMbs)) {
    FStates.assign(static_cast<size_t>(PicSizeInMbs), TMbState{});
    FStamp = 0;
  }
  ++FStamp;
  if (FStamp == 0) {  // wrapped: no state may look current
    for (TMbState& s : FStates) s.Stamp = 0;
    FStamp = 1;
  }
  FWidth = PicWidthInMbs;
  FMbaff = Mbaff;
  FIndex = -2;
}

// A division per macroblock costs more than the rest of entering it: the
// place follows from the last one when the slice goes on in raster order.
void TNeighbours::Place(int32_t Index) {
  if (Index == FIndex) return;
  if (Index == FIndex + 1) {
    if (++FColumn == FWidth) {
      FColumn = 0;
      ++FRow;
    }
  } else {
    FColumn = Index % FWidth;
    FRow = Index / FWidth;
  }
  FIndex = Index;
}

TMbState& TNeighbours::Enter(int32_t mbAddr, bool Field) {
  // Copied from a constant: building a cleared state and copying that costs twice.
  static constexpr TMbState kCleared{};
  FAddr = mbAddr;
  FCurrent = &FStates[static_cast<size_t>(mbAddr)];
  *FCurrent = kCleared;
  FCurrent->Stamp = FStamp;
  FCurrent->Field = Field;
  if (FMbaff) {
    const int32_t pair = mbAddr / 2;
    Place(pair);
    FAddrA = FColumn != 0 ? 2 * (pair - 1) : -1;
    FAddrB = 2 * (pair - FWidth);
  } else {
    Place(mbAddr);
    FAddrA = FColumn != 0 ? mbAddr - 1 : -1;
    FAddrB = mbAddr - FWidth;
  }
  return *FCurrent;
}

const TMbState* TNeighbours::PairA() const { return FMbaff ? Available(FAddrA) : nullptr; }
const TMbState* TNeighbours::PairB() const { return FMbaff ? Available(FAddrB) : nullptr; }

TNeighbour TNeighbours::LocateInPairs(int32_t xN, int32_t yN, int32_t maxW, int32_t maxH) const {
  TNeighbour n;
  n.xW = Wrap(xN, maxW);
  int32_t addr = -1;
  int32_t yM = yN;
  const bool top = FAddr % 2 == 0;
  const bool field = FCurrent->Field;
  if (xN < 0) {  // Table 6-4, left pair
    const TMbState* a = Available(FAddrA);
    if (a == nullptr) return n;
    if (!field) {
      if (!a->Field) {
        addr = FAddrA + (top ? 0 : 1);
      } else {
        addr = FAddrA + (yN & 1);
        yM = top ? yN >> 1 : (yN + maxH) >> 1;
      }
    } else if (!a->Field) {
      const int32_t y2 = (yN << 1) + (top ? 0 : 1);
      addr = FAddrA + (yN < maxH / 2 ? 0 : 1);
      yM = yN < maxH / 2 ? y2 : y2 - maxH;
    } else {
      addr = FAddrA + (top ? 0 : 1);
    }
  } else if (!field) {  // upper neighbour of a frame macroblock
    addr = top ? FAddrB + 1 : FAddr - 1;
  } else if (!top) {
    addr = FAddrB + 1;
  } else {
    const TMbState* b = Available(FAddrB);
    if (b == nullptr) return n;
    addr = b->Field ? FAddrB : FAddrB + 1;
    if (!b->Field) yM = 2 * yN;
  }
  n.Mb = Available(addr);
  n.yW = Wrap(yM, maxH);
  return n;
}

}  // namespace velarin
