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

}  // namespace velarin::fuzz
