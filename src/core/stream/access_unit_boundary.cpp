#include "stream/access_unit_boundary.h"

namespace velarin {

TOpening TAccessUnitBoundary::TakeOther(uint32_t Type) {
  const bool end = Type == 10 || Type == 11;
  const bool afterEnd = FEnded && Type != 11;
  FEnded = FEnded || end;
  if (Type == 9 || afterEnd) {
    FOpened = FCertain = true;
    FEnded = end;
    return TOpening::Certain;
  }
  if (!OpensAccessUnit(Type) || FOpened) return TOpening::None;
  FOpened = true;
  return TOpening::Pending;
}

TSliceStart TAccessUnitBoundary::TakeSlice(bool NewPicture) {
  TSliceStart start = TSliceStart::None;
  if (FOpened && (NewPicture || FCertain))
    start = TSliceStart::AtOpening;
  else if (NewPicture || FEnded)
    start = TSliceStart::Here;
  FOpened = FCertain = FEnded = false;
  return start;
}

}  // namespace velarin
