#include "bitstream/start_code.h"

#include <cstring>

namespace velarin {

// memchr finds the candidate 01 bytes; the bytes before each decide. The first
// start code that begins at index i >= from is either 00 00 00 01 (its 01 at
// i + 3) or 00 00 01 (its 01 at i + 2); scanning the 01 bytes in order and
// taking the earliest begin gives the same answer as testing every index.
int64_t FindStartCode(const uint8_t* Data, int64_t Length, int64_t from) {
  if (from < 0) from = 0;
  int64_t pos = from + 2;  // the earliest place a 01 byte can end a code
  while (pos < Length) {
    const void* hit = std::memchr(Data + pos, 1, static_cast<size_t>(Length - pos));
    if (hit == nullptr) return -1;
    const int64_t one = static_cast<const uint8_t*>(hit) - Data;
    if (Data[one - 1] == 0 && Data[one - 2] == 0) {
      // 00 00 01 ends here; a zero before it that still lies at or after `from`
      // makes it the four-byte form, which begins one byte earlier.
      if (one - 3 >= from && Data[one - 3] == 0) return one - 3;
      return one - 2;
    }
    pos = one + 1;
  }
  return -1;
}

TStartCodeSearch FindNextStartCode(const uint8_t* Data, int32_t Length) {
  if (Data == nullptr || Length < 3) return {Length < 0 ? 0 : Length, false};
  const int64_t next = FindStartCode(Data, Length, 2);
  if (next < 0) return {Length, false};
  return {static_cast<int32_t>(next), true};
}

}  // namespace velarin
