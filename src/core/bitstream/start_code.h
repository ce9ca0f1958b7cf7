// The start-code rule of Annex B byte streams, shared by every scan: 00 00 00 01
// is a four-byte start code and is tested first, otherwise 00 00 01 is a
// three-byte one. The byte after the start code is the NAL header byte.
#pragma once

#include <cstdint>
#include <vector>

namespace velarin {

// Length of the start code at p (4 or 3), or 0 when none begins there. At least
// `available` bytes are readable from p; a four-byte code needs four of them.
inline int StartCodeLength(const uint8_t* p, int64_t available) {
  if (available >= 4 && p[0] == 0 && p[1] == 0) {
    if (p[2] == 0 && p[3] == 1) return 4;
    if (p[2] == 1) return 3;
    return 0;
  }
  if (available >= 3 && p[0] == 0 && p[1] == 0 && p[2] == 1) return 3;
  return 0;
}

struct TStartCodeSearch {
  int32_t Length;  // bytes up to the next start code, or all the bytes
  bool Found;
};

// For Data beginning with a start code: the index (2 or later) of the first
// start code that lies wholly within Length bytes, or (Length, false). A unit
// followed by 00 00 00 01 ends before the first zero; one followed by
// 00 00 00 00 01 keeps one trailing zero.
TStartCodeSearch FindNextStartCode(const uint8_t* Data, int32_t Length);

// The first k at or after From where Data[k] and Data[k + 1] are zero, or
// Data[k] is a zero that ends the data; Length when there is none. Every byte
// in between is a lone zero or not zero at all: no start code or emulation
// pattern begins there.
int64_t FindZeroPair(const uint8_t* Data, int64_t Length, int64_t From);

// Offset of the first start code at or after `from` within [0, Length), or -1.
// Same rule as FindNextStartCode, used by the window scanners.
int64_t FindStartCode(const uint8_t* Data, int64_t Length, int64_t from);

// The searches above go through the data 64 bytes at a time with the widest
// vectors the processor has, then byte by byte near the end. Each block scan
// gives the first position from K on that whole blocks show, or -1 with K at
// the first position no block covered.
struct TBlockScans {
  int64_t (*FirstCode)(const uint8_t* Data, int64_t Length, int64_t& K);
  int64_t (*FirstZeroPair)(const uint8_t* Data, int64_t Length, int64_t& K);
  const char* Name;
};
#if defined(__x86_64__)
// Every block scan this processor can run, so that each is checked.
std::vector<TBlockScans> BlockScans();
#endif
// The searches with the block scans given (byte by byte alone without them).
int64_t FindStartCode(const TBlockScans* Scans, const uint8_t* Data, int64_t Length, int64_t From);
int64_t FindZeroPair(const TBlockScans* Scans, const uint8_t* Data, int64_t Length, int64_t From);

}  // namespace velarin
