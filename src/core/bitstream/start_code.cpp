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

// Bit i set where a pair of zero bytes begins at At + i, from the zero bytes
// among the 64 at At; At + 64 must be readable.
inline uint64_t ZeroPairStarts(const uint8_t* At, uint64_t Zeros) {
  return Zeros & (Zeros >> 1 | uint64_t{At[64] == 0} << 63);
}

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

// Bit i set where At[i] == Value, for the 64 bytes at At.
__attribute__((target("avx2"))) inline uint64_t ByteMaskAvx2(const uint8_t* At, uint8_t Value) {
  const __m256i value = _mm256_set1_epi8(static_cast<char>(Value));
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At + 32));
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, value))) |
         uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, value)))} << 32;
}

inline uint64_t ByteMaskSse2(const uint8_t* At, uint8_t Value) {
  const __m128i value = _mm_set1_epi8(static_cast<char>(Value));
  uint64_t mask = 0;
  for (int offset = 0; offset < 64; offset += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + offset));
    mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, value)))) << offset;
  }
  return mask;
}

// Whether a pair of zero bytes begins among the 64 at At (At + 64 readable):
// a byte of At[i] | At[i + 1] is zero just there. Coded data has few such
// pairs, so most blocks are passed over on this test alone.
__attribute__((target("avx2"))) inline bool AnyZeroPairAvx2(const uint8_t* At) {
  const auto* at = reinterpret_cast<const __m256i*>(At);
  const auto* next = reinterpret_cast<const __m256i*>(At + 1);
  const __m256i pairs = _mm256_min_epu8(_mm256_or_si256(_mm256_loadu_si256(at), _mm256_loadu_si256(next)),
                                        _mm256_or_si256(_mm256_loadu_si256(at + 1), _mm256_loadu_si256(next + 1)));
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(pairs, _mm256_setzero_si256())) != 0;
}

inline bool AnyZeroPairSse2(const uint8_t* At) {
  const auto pair = [At](int Offset) {
    return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(At + Offset)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + Offset + 1)));
  };
  const __m128i pairs = _mm_min_epu8(_mm_min_epu8(pair(0), pair(16)), _mm_min_epu8(pair(32), pair(48)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(pairs, _mm_setzero_si128())) != 0;
}

// The first position from K on where a start code (or a pair of zero bytes)
// begins, block by block, each 64-byte block needing 67 (65) bytes readable
// from its start; -1, with K moved to the first position no block covered,
// when there is none. Each instruction set has a loop of its own, so the
// blocks' masks are made inline rather than through a call per 64 bytes.
__attribute__((target("avx2"))) int64_t FirstCodeAvx2(const uint8_t* Data, int64_t Length, int64_t& K) {
  for (; K + 67 <= Length; K += 64) {
    const uint8_t* at = Data + K;
    if (!AnyZeroPairAvx2(at)) continue;
    const uint64_t marks = CodeStarts(at, {ByteMaskAvx2(at, 0), ByteMaskAvx2(at, 1)});
    if (marks != 0) return K + __builtin_ctzll(marks);
  }
  return -1;
}

int64_t FirstCodeSse2(const uint8_t* Data, int64_t Length, int64_t& K) {
  for (; K + 67 <= Length; K += 64) {
    const uint8_t* at = Data + K;
    if (!AnyZeroPairSse2(at)) continue;
    const uint64_t marks = CodeStarts(at, {ByteMaskSse2(at, 0), ByteMaskSse2(at, 1)});
    if (marks != 0) return K + __builtin_ctzll(marks);
  }
  return -1;
}

__attribute__((target("avx2"))) int64_t FirstZeroPairAvx2(const uint8_t* Data, int64_t Length, int64_t& K) {
  for (; K + 65 <= Length; K += 64) {
    if (!AnyZeroPairAvx2(Data + K)) continue;
    return K + __builtin_ctzll(ZeroPairStarts(Data + K, ByteMaskAvx2(Data + K, 0)));
  }
  return -1;
}

int64_t FirstZeroPairSse2(const uint8_t* Data, int64_t Length, int64_t& K) {
  for (; K + 65 <= Length; K += 64) {
    if (!AnyZeroPairSse2(Data + K)) continue;
    return K + __builtin_ctzll(ZeroPairStarts(Data + K, ByteMaskSse2(Data + K, 0)));
  }
  return -1;
}

constexpr TBlockScans kSse2{FirstCodeSse2, FirstZeroPairSse2, "SSE2"};
constexpr TBlockScans kAvx2{FirstCodeAvx2, FirstZeroPairAvx2, "AVX2"};
const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

#if defined(__x86_64__)
std::vector<TBlockScans> BlockScans() {
  if (kHasAvx2) return {kSse2, kAvx2};
  return {kSse2};
}
#endif

int64_t FindStartCode(const TBlockScans* Scans, const uint8_t* Data, int64_t Length, int64_t From) {
  int64_t k = From < 0 ? 0 : From;
  if (Scans != nullptr) {
    const int64_t found = Scans->FirstCode(Data, Length, k);
    if (found >= 0) return found;
  }
  for (; k + 2 < Length; ++k)
    if (Data[k] == 0 && Data[k + 1] == 0 && CodeAt(Data, Length, k) != 0) return k;
  return -1;
}

int64_t FindZeroPair(const TBlockScans* Scans, const uint8_t* Data, int64_t Length, int64_t From) {
  int64_t k = From < 0 ? 0 : From;
  if (Scans != nullptr) {
    const int64_t found = Scans->FirstZeroPair(Data, Length, k);
    if (found >= 0) return found;
  }
  for (; k < Length; ++k)
    if (Data[k] == 0 && (k + 1 == Length || Data[k + 1] == 0)) return k;
  return Length;
}

namespace {
#if defined(__x86_64__)
const TBlockScans* const kScans = kHasAvx2 ? &kAvx2 : &kSse2;
#else
const TBlockScans* const kScans = nullptr;
#endif
}  // namespace

int64_t FindStartCode(const uint8_t* Data, int64_t Length, int64_t From) {
  return FindStartCode(kScans, Data, Length, From);
}

int64_t FindZeroPair(const uint8_t* Data, int64_t Length, int64_t From) {
  return FindZeroPair(kScans, Data, Length, From);
}

TStartCodeSearch FindNextStartCode(const uint8_t* Data, int32_t Length) {
  if (Data == nullptr || Length < 3) return {Length < 0 ? 0 : Length, false};
  const int64_t next = FindStartCode(Data, Length, 2);
  if (next < 0) return {Length, false};
  return {static_cast<int32_t>(next), true};
}

}  // namespace velarin
