// Where an access unit begins: at the first unit after a primary picture's
// last VCL unit that opens one (delimiter, SPS, PPS, SEI, types 14 to 18), or
// at the first VCL unit of the next primary picture when none came before it.
// A picture's last VCL unit is known only when the next primary picture
// begins, so an opening unit followed by another slice of the same picture
// opens nothing. Two units open one whatever follows: a delimiter, which is
// always an access unit's first unit, and any unit after an end of sequence or
// end of stream, which are always its last.
#pragma once

#include <cstdint>

namespace velarin {

constexpr bool OpensAccessUnit(uint32_t NALUnitType) {
  return (NALUnitType >= 6 && NALUnitType <= 9) || (NALUnitType >= 14 && NALUnitType <= 18);
}

enum class TOpening : uint8_t {
  None,
  Pending,  // opens the next access unit if a primary picture begins before another slice
  Certain,  // opens one whatever follows
};

// Where the access unit of a slice begins, if one begins with its picture.
enum class TSliceStart : uint8_t { None, Here, AtOpening };

class TAccessUnitBoundary {
 public:
  // A unit other than a coded slice of the base (types 1 to 5).
  TOpening TakeOther(uint32_t NALUnitType);
  // A coded slice of the base; NewPicture: it begins a primary picture.
  // AtOpening: the access unit began at the last opening unit.
  TSliceStart TakeSlice(bool NewPicture);
  // An opening unit has come since the last slice.
  bool Opened() const { return FOpened; }

 private:
  bool FOpened = false;
  bool FCertain = false;
  bool FEnded = false;  // after an end of sequence or end of stream
};

}  // namespace velarin
