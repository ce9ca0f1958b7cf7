// A fuzz target's input taken front to back as bytes and byte runs; reads past
// the end give zeros, and every run comes with the bit reader's guard bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bitstream/bit_stream4.h"

namespace velarin::fuzz {

struct TInput {
  const uint8_t* Data;
  size_t Size;
  size_t Used = 0;
  uint8_t Byte() { return Used < Size ? Data[Used++] : 0; }
  std::vector<uint8_t> Bytes(size_t Count) {
    Count = std::min(Count, Size - Used);
    std::vector<uint8_t> out(Data + Used, Data + Used + Count);
    Used += Count;
    out.resize(out.size() + kBitStreamGuardBytes, 0);  // the reader's guard area
    return out;
  }
};

// Points Reader at Bytes (from Bytes() above) after their first Skip: false
// when nothing is left before the guard area.
inline bool Point(TBitStream4& Reader, const std::vector<uint8_t>& Bytes, size_t Skip = 0) {
  return Bytes.size() > kBitStreamGuardBytes + Skip &&
         Reader.SetData(Bytes.data() + Skip, static_cast<int32_t>(Bytes.size() - kBitStreamGuardBytes - Skip)) == S_OK;
}

}  // namespace velarin::fuzz
