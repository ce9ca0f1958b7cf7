#include "bitstream/start_code.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velarin {
namespace {

// A start code of either form begins with the pair 00 00, and such pairs are
// rare in coded data (start codes and emulation prevention only). So the scan
// looks for pairs, 16 positions at a time where SSE2 is there, and tests the
// bytes after each pair in order: the first pair that completes a code is the
// code the byte-by-byte rule would find.
inline int CodeAt(const uint8_t* Data, int64_t Length, int64_t k) {
  if (k + 2 >= Length) return 0;
  if (Data[k + 2] == 1) return 3;
  if (Data[k + 2] == 0 && k + 3 < Length && Data[k + 3] == 1) return 4;
  return 0;
}

// The zero pairs among the 64 positions from At (bit i: At + i and At + i + 1
// are both zero); At + 64 must be readable.
#if defined(__x86_64__)
__attribute__((target("avx2"))) uint64_t ZeroPairsAvx2(const uint8_t* At) {
  const __m256i zero = _mm256_setzero_si256();
  const uint64_t low = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(At)), zero)));
  const uint64_t high = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(At + 32)), zero)));
  const uint64_t z = low | high << 32;
  return z & ((z >> 1) | (uint64_t{At[64] == 0} << 63));
}

uint64_t ZeroPairsSse2(const uint8_t* At) {
  const __m128i zero = _mm_setzero_si128();
  auto zeros16 = [&](int offset) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + offset));
    return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))));
  };
  const uint64_t z = zeros16(0) | zeros16(16) << 16 | zeros16(32) << 32 | zeros16(48) << 48;
  return z & ((z >> 1) | (uint64_t{At[64] == 0} << 63));
}

using TZeroPairs = uint64_t (*)(const uint8_t*);
const TZeroPairs kZeroPairs = __builtin_cpu_supports("avx2") ? ZeroPairsAvx2 : ZeroPairsSse2;
#endif

}  // namespace

int64_t FindStartCode(const uint8_t* Data, int64_t Length, int64_t from) {
  int64_t k = from < 0 ? 0 : from;
#if defined(__x86_64__)
  const TZeroPairs zeroPairs = kZeroPairs;
  for (; k + 64 < Length; k += 64) {
    for (uint64_t pairs = zeroPairs(Data + k); pairs != 0; pairs &= pairs - 1) {
      const int64_t at = k + __builtin_ctzll(pairs);
      if (CodeAt(Data, Length, at) != 0) return at;
    }
  }
#endif
  for (; k + 2 < Length; ++k)
    if (Data[k] == 0 && Data[k + 1] == 0 && CodeAt(Data, Length, k) != 0) return k;
  return -1;
}

TStartCodeSearch FindNextStartCode(const uint8_t* Data, int32_t Length) {
  if (Data == nullptr || Length < 3) return {Length < 0 ? 0 : Length, false};
  const int64_t next = FindStartCode(Data, Length, 2);
  if (next < 0) return {Length, false};
  return {static_cast<int32_t>(next), true};
}

}  // namespace velarin
