#include "bitstream/start_code.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velarin {
namespace {

// A start code of either form is 00 00 01 or 00 00 00 01, so the scan builds,
// 64 positions at a time, one bit per position for "a zero byte here" and "a
// one byte here", and combines them into the positions where a code of either
// form begins. Long runs of zeros (a sparse hole, padding) then cost no more
// than coded data.
inline int CodeAt(const uint8_t* Data, int64_t Length, int64_t k) {
  if (k + 2 >= Length) return 0;
  if (Data[k + 2] == 1) return 3;
  if (Data[k + 2] == 0 && k + 3 < Length && Data[k + 3] == 1) return 4;
  return 0;
}

#if defined(__x86_64__)
// The zero bytes and the one bytes among the 64 at At.
struct TByteMasks {
  uint64_t Zeros;
  uint64_t Ones;
};

// Bit i set where a start code begins at At + i; At + 66 must be readable.
inline uint64_t CodeStarts(const uint8_t* At, TByteMasks m) {
  const uint64_t z64 = At[64] == 0, z65 = At[65] == 0;
  const uint64_t o64 = At[64] == 1, o65 = At[65] == 1, o66 = At[66] == 1;
  const uint64_t z1 = m.Zeros >> 1 | z64 << 63;
  const uint64_t z2 = m.Zeros >> 2 | z64 << 62 | z65 << 63;
  const uint64_t o2 = m.Ones >> 2 | o64 << 62 | o65 << 63;
  const uint64_t o3 = m.Ones >> 3 | o64 << 61 | o65 << 62 | o66 << 63;
  return m.Zeros & z1 & (o2 | (z2 & o3));
}

__attribute__((target("avx2"))) uint64_t CodeStartsAvx2(const uint8_t* At) {
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi8(1);
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At + 32));
  const uint64_t zeros = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, zero))) |
                         uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, zero)))} << 32;
  // Coded data has few zero pairs: most blocks end here.
  if ((zeros & (zeros >> 1 | uint64_t{At[64] == 0} << 63)) == 0) return 0;
  const uint64_t ones = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, one))) |
                        uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, one)))} << 32;
  return CodeStarts(At, {zeros, ones});
}

uint64_t CodeStartsSse2(const uint8_t* At) {
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
  TByteMasks m{0, 0};
  for (int offset = 0; offset < 64; offset += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + offset));
    m.Zeros |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)))) << offset;
  }
  if ((m.Zeros & (m.Zeros >> 1 | uint64_t{At[64] == 0} << 63)) == 0) return 0;
  for (int offset = 0; offset < 64; offset += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + offset));
    m.Ones |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, one)))) << offset;
  }
  return CodeStarts(At, m);
}

using TCodeStarts = uint64_t (*)(const uint8_t*);
const TCodeStarts kCodeStarts = __builtin_cpu_supports("avx2") ? CodeStartsAvx2 : CodeStartsSse2;
#endif

}  // namespace

int64_t FindStartCode(const uint8_t* Data, int64_t Length, int64_t from) {
  int64_t k = from < 0 ? 0 : from;
#if defined(__x86_64__)
  const TCodeStarts codeStarts = kCodeStarts;
  for (; k + 66 < Length; k += 64) {
    const uint64_t starts = codeStarts(Data + k);
    if (starts != 0) return k + __builtin_ctzll(starts);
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
