#include "access_unit_splitter.h"

#include <cstring>

namespace zeb {
namespace {

bool StartsAccessUnit(uint8_t NALUnitType) {
  return (NALUnitType >= 6 && NALUnitType <= 9) || (NALUnitType >= 13 && NALUnitType <= 18);
}

bool IsPrimarySlice(uint8_t NALUnitType) { return NALUnitType == 1 || NALUnitType == 2 || NALUnitType == 5; }

}  // namespace

bool IsVCL(uint8_t NALUnitType) { return NALUnitType >= 1 && NALUnitType <= 5; }

size_t NextStartCode(const uint8_t* Data, size_t Size, size_t From) {
  for (size_t at = From; at + 3 <= Size;) {
    const void* hit = std::memchr(Data + at + 2, 0x01, Size - at - 2);
    if (hit == nullptr) return Size;
    const size_t one = static_cast<const uint8_t*>(hit) - Data;
    if (Data[one - 1] == 0 && Data[one - 2] == 0) return one >= From + 3 && Data[one - 3] == 0 ? one - 3 : one - 2;
    at = one - 1;
  }
  return Size;
}

size_t FirstAccessUnitLength(const uint8_t* Data, size_t Size, bool EndOfStream) {
  bool holdsVCL = false;
  bool afterEndOfSequence = false;
  // Where the first non-VCL unit after the picture's slices began: the next
  // access unit starts there if the next slice begins a new picture.
  size_t candidate = 0;
  size_t from = 0;
  while (from + 3 <= Size) {
    // The 0x01 of a start code, found with memchr and checked backwards.
    const void* hit = std::memchr(Data + from + 2, 0x01, Size - from - 2);
    if (hit == nullptr) break;
    const size_t one = static_cast<const uint8_t*>(hit) - Data;
    if (Data[one - 1] != 0 || Data[one - 2] != 0) {
      from = one - 1;
      continue;
    }
    const size_t start = one >= 3 && Data[one - 3] == 0 ? one - 3 : one - 2;
    // The header byte and, for slices, the first byte of the slice header decide.
    if (one + 2 >= Size) return EndOfStream ? Size : 0;
    const uint8_t type = Data[one + 1] & 0x1F;
    if (!holdsVCL && type == 9 && start > 0) return start;
    if (holdsVCL && start > 0) {
      if (afterEndOfSequence && type != 10 && type != 11) return start;
      if (IsPrimarySlice(type) && (Data[one + 2] & 0x80) != 0) return candidate != 0 ? candidate : start;
      if (IsVCL(type)) candidate = 0;
      if (StartsAccessUnit(type) && candidate == 0) candidate = start;
    }
    holdsVCL = holdsVCL || IsVCL(type);
    afterEndOfSequence = afterEndOfSequence || type == 10 || type == 11;
    from = one + 1;
  }
  return EndOfStream ? Size : 0;
}

}  // namespace zeb
