/*
 * Turns the printed CAVLC code tables for coeff_token, total_zeros and run_before into code arrays
 * and lookup tables at compile time, and reads codes with them. ParseCode and the Parse helpers
 * give TVlcCode arrays indexed by the value each code stands for. BuildLookup groups each array by
 * leading zeros into a TVlcLookup. ReadCode then peeks Width bits, picks a bucket and one entry,
 * and takes only that entry's Length. The selector functions map nC, maxNumCoeff with tzVlcIndex,
 * and zerosLeft to a table, so the code getters and the readers always use the same one. A
 * malformed or non-prefix table stops the build, because a throw during constant evaluation is a
 * compile error.
 */
#include "slice_data/cavlc_tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

namespace velarin {

namespace {

// A code as the tables print it: '0' and '1', a blank after each four bits.
using TCodeText = const char*;

// clang-format off
// coeff_token, 0 <= nC < 2: a row per TotalCoeff, a column per TrailingOnes.
constexpr TCodeText kCoeffToken0[][4] = {
    {"1"},  // 0
    {"0001 01", "01"},  // 1
    {"0000 0111", "0001 00", "001"},  // 2
    {"0000 0011 1", "0000 0110", "0000 101", "0001 1"},  // 3
    {"0000 0001 11", "0000 0011 0", "0000 0101", "0000 11"},  // 4
    {"0000 0000 111", "0000 0001 10", "0000 0010 1", "0000 100"},  // 5
    {"0000 0000 0111 1", "0000 0000 110", "0000 0001 01", "0000 0100"},  // 6
    {"0000 0000 0101 1", "0000 0000 0111 0", "0000 0000 101", "0000 0010 0"},  // 7
    {"0000 0000 0100 0", "0000 0000 0101 0", "0000 0000 0110 1", "0000 0001 00"},  // 8
    {"0000 0000 0011 11", "0000 0000 0011 10", "0000 0000 0100 1", "0000 0000 100"},  // 9
    {"0000 0000 0010 11", "0000 0000 0010 10", "0000 0000 0011 01", "0000 0000 0110 0"},  // 10
    {"0000 0000 0001 111", "0000 0000 0001 110", "0000 0000 0010 01", "0000 0000 0011 00"},  // 11
    {"0000 0000 0001 011", "0000 0000 0001 010", "0000 0000 0001 101", "0000 0000 0010 00"},  // 12
    {"0000 0000 0000 1111", "0000 0000 0000 001", "0000 0000 0001 001", "0000 0000 0001 100"},  // 13
    {"0000 0000 0000 1011", "0000 0000 0000 1110", "0000 0000 0000 1101", "0000 0000 0001 000"},  // 14
    {"0000 0000 0000 0111", "0000 0000 0000 1010", "0000 0000 0000 1001", "0000 0000 0000 1100"},  // 15
    {"0000 0000 0000 0100", "0000 0000 0000 0110", "0000 0000 0000 0101", "0000 0000 0000 1000"},  // 16
};

// coeff_token, 2 <= nC < 4.
constexpr TCodeText kCoeffToken2[][4] = {
    {"11"},  // 0
    {"0010 11", "10"},  // 1
    {"0001 11", "0011 1", "011"},  // 2
    {"0000 111", "0010 10", "0010 01", "0101"},  // 3
    {"0000 0111", "0001 10", "0001 01", "0100"},  // 4
    {"0000 0100", "0000 110", "0000 101", "0011 0"},  // 5
    {"0000 0011 1", "0000 0110", "0000 0101", "0010 00"},  // 6
    {"0000 0001 111", "0000 0011 0", "0000 0010 1", "0001 00"},  // 7
    {"0000 0001 011", "0000 0001 110", "0000 0001 101", "0000 100"},  // 8
    {"0000 0000 1111", "0000 0001 010", "0000 0001 001", "0000 0010 0"},  // 9
    {"0000 0000 1011", "0000 0000 1110", "0000 0000 1101", "0000 0001 100"},  // 10
    {"0000 0000 1000", "0000 0000 1010", "0000 0000 1001", "0000 0001 000"},  // 11
    {"0000 0000 0111 1", "0000 0000 0111 0", "0000 0000 0110 1", "0000 0000 1100"},  // 12
    {"0000 0000 0101 1", "0000 0000 0101 0", "0000 0000 0100 1", "0000 0000 0110 0"},  // 13
    {"0000 0000 0011 1", "0000 0000 0010 11", "0000 0000 0011 0", "0000 0000 0100 0"},  // 14
    {"0000 0000 0010 01", "0000 0000 0010 00", "0000 0000 0010 10", "0000 0000 0000 1"},  // 15
    {"0000 0000 0001 11", "0000 0000 0001 10", "0000 0000 0001 01", "0000 0000 0001 00"},  // 16
};

// coeff_token, 4 <= nC < 8.
constexpr TCodeText kCoeffToken4[][4] = {
    {"1111"},  // 0
    {"0011 11", "1110"},  // 1
    {"0010 11", "0111 1", "1101"},  // 2
    {"0010 00", "0110 0", "0111 0", "1100"},  // 3
    {"0001 111", "0101 0", "0101 1", "1011"},  // 4
    {"0001 011", "0100 0", "0100 1", "1010"},  // 5
    {"0001 001", "0011 10", "0011 01", "1001"},  // 6
    {"0001 000", "0010 10", "0010 01", "1000"},  // 7
    {"0000 1111", "0001 110", "0001 101", "0110 1"},  // 8
    {"0000 1011", "0000 1110", "0001 010", "0011 00"},  // 9
    {"0000 0111 1", "0000 1010", "0000 1101", "0001 100"},  // 10
    {"0000 0101 1", "0000 0111 0", "0000 1001", "0000 1100"},  // 11
    {"0000 0100 0", "0000 0101 0", "0000 0110 1", "0000 1000"},  // 12
    {"0000 0011 01", "0000 0011 1", "0000 0100 1", "0000 0110 0"},  // 13
    {"0000 0010 01", "0000 0011 00", "0000 0010 11", "0000 0010 10"},  // 14
    {"0000 0001 01", "0000 0010 00", "0000 0001 11", "0000 0001 10"},  // 15
    {"0000 0000 01", "0000 0001 00", "0000 0000 11", "0000 0000 10"},  // 16
};

// coeff_token, nC == -1 (chroma DC of 4:2:0).
constexpr TCodeText kCoeffTokenChromaDc420[][4] = {
    {"01"},  // 0
    {"0001 11", "1"},  // 1
    {"0001 00", "0001 10", "001"},  // 2
    {"0000 11", "0000 011", "0000 010", "0001 01"},  // 3
    {"0000 10", "0000 0011", "0000 0010", "0000 000"},  // 4
};

// coeff_token, nC == -2 (chroma DC of 4:2:2).
constexpr TCodeText kCoeffTokenChromaDc422[][4] = {
    {"1"},  // 0
    {"0001 111", "01"},  // 1
    {"0001 110", "0001 101", "001"},  // 2
    {"0000 0011 1", "0001 100", "0001 011", "0000 1"},  // 3
    {"0000 0011 0", "0000 0010 1", "0001 010", "0000 01"},  // 4
    {"0000 0001 11", "0000 0001 10", "0000 0010 0", "0001 001"},  // 5
    {"0000 0000 111", "0000 0000 110", "0000 0001 01", "0001 000"},  // 6
    {"0000 0000 0111", "0000 0000 0110", "0000 0000 101", "0000 0001 00"},  // 7
    {"0000 0000 0011 1", "0000 0000 0101", "0000 0000 0100", "0000 0000 100"},  // 8
};

// total_zeros of 4x4 blocks: a row per tzVlcIndex 1..15, a column per value.
constexpr TCodeText kTotalZeros4x4[][16] = {
    {"1", "011", "010", "0011", "0010", "0001 1", "0001 0", "0000 11", "0000 10", "0000 011", "0000 010", "0000 0011", "0000 0010", "0000 0001 1", "0000 0001 0", "0000 0000 1"},
    {"111", "110", "101", "100", "011", "0101", "0100", "0011", "0010", "0001 1", "0001 0", "0000 11", "0000 10", "0000 01", "0000 00"},
    {"0101", "111", "110", "101", "0100", "0011", "100", "011", "0010", "0001 1", "0001 0", "0000 01", "0000 1", "0000 00"},
    {"0001 1", "111", "0101", "0100", "110", "101", "100", "0011", "011", "0010", "0001 0", "0000 1", "0000 0"},
    {"0101", "0100", "0011", "111", "110", "101", "100", "011", "0010", "0000 1", "0001", "0000 0"},
    {"0000 01", "0000 1", "111", "110", "101", "100", "011", "010", "0001", "001", "0000 00"},
    {"0000 01", "0000 1", "101", "100", "011", "11", "010", "0001", "001", "0000 00"},
    {"0000 01", "0001", "0000 1", "011", "11", "10", "010", "001", "0000 00"},
    {"0000 01", "0000 00", "0001", "11", "10", "001", "01", "0000 1"},
    {"0000 1", "0000 0", "001", "11", "10", "01", "0001"},
    {"0000", "0001", "001", "010", "1", "011"},
    {"0000", "0001", "01", "1", "001"},
    {"000", "001", "1", "01"},
    {"00", "01", "1"},
    {"0", "1"},
};

// total_zeros of chroma DC 2x2 blocks (4:2:0), tzVlcIndex 1..3.
constexpr TCodeText kTotalZerosChromaDc420[][16] = {
    {"1", "01", "001", "000"},
    {"1", "01", "00"},
    {"1", "0"},
};

// total_zeros of chroma DC 2x4 blocks (4:2:2), tzVlcIndex 1..7.
constexpr TCodeText kTotalZerosChromaDc422[][16] = {
    {"1", "010", "011", "0010", "0011", "0001", "0000 1", "0000 0"},
    {"000", "01", "001", "100", "101", "110", "111"},
    {"000", "001", "01", "10", "110", "111"},
    {"110", "00", "01", "10", "111"},
    {"00", "01", "10", "11"},
    {"00", "01", "1"},
    {"0", "1"},
};

// run_before: a row per zerosLeft 1..6 and one for zerosLeft > 6.
constexpr TCodeText kRunBefore[][16] = {
    {"1", "0"},
    {"1", "01", "00"},
    {"11", "10", "01", "00"},
    {"11", "10", "01", "001", "000"},
    {"11", "10", "011", "010", "001", "000"},
    {"11", "000", "001", "011", "010", "101", "100"},
    {"111", "110", "101", "100", "011", "010", "001", "0001", "0000 1", "0000 01", "0000 001", "0000 0001", "0000 0000 1", "0000 0000 01", "0000 0000 001"},
};
// clang-format on

constexpr TVlcCode ParseCode(TCodeText Text) {
  TVlcCode code;
  // A null cell is a value the table has no code for, and it gives Length 0. Short rows in the
  // text arrays are padded with null pointers.
  if (Text == nullptr) return code;
  for (const char* c = Text; *c != '\0'; ++c) {
    // Blanks only group the digits, so they are skipped.
    if (*c == ' ') continue;
    // In constant evaluation this throw fails compilation, so a stray character or a 17th bit can
    // never reach run time.
    if ((*c != '0' && *c != '1') || code.Length == 16) throw "a code holds up to 16 bits of 0 and 1";
    // Bits build up most significant first. For example "0001 01" gives Bits 5 (binary 101) with
    // Length 6; the Length keeps its three leading zeros.
    code.Bits = static_cast<uint16_t>(code.Bits << 1 | (*c - '0'));
    ++code.Length;
  }
  return code;
}

// The coeff_token index is TotalCoeff * 4 + TrailingOnes, so 17 rows of 4 columns give 68 slots.
constexpr int kMaxTotalCoeff = 16;
using TCoeffTokenCodes = std::array<TVlcCode, (kMaxTotalCoeff + 1) * 4>;
// total_zeros (0..15) and run_before (0..14).
using TValueCodes = std::array<TVlcCode, 16>;

template <size_t Rows>
constexpr TCoeffTokenCodes ParseCoeffTokens(const TCodeText (&Text)[Rows][4]) {
  // Value-initialised, so rows missing from the text (the chroma DC tables stop at TotalCoeff 4 or
  // 8) stay Length 0.
  TCoeffTokenCodes codes{};
  for (size_t row = 0; row < Rows; ++row)
    for (size_t column = 0; column < 4; ++column) codes[row * 4 + column] = ParseCode(Text[row][column]);
  return codes;
}

template <size_t Rows>
constexpr std::array<TValueCodes, Rows> ParseRows(const TCodeText (&Text)[Rows][16]) {
  // Columns past a row's last code are null in the text and become Length 0, so each row's array
  // covers only the values it has codes for.
  std::array<TValueCodes, Rows> rows{};
  for (size_t row = 0; row < Rows; ++row)
    for (size_t value = 0; value < 16; ++value) rows[row][value] = ParseCode(Text[row][value]);
  return rows;
}

// 8 <= nC: six bits, TotalCoeff - 1 then TrailingOnes, with 0000 11 for no
// coefficient.
constexpr TCoeffTokenCodes FixedLengthCoeffTokens() {
  TCoeffTokenCodes codes{};
  // No coefficients uses the pattern 000011 (3). This cannot collide with TotalCoeff 1 and
  // TrailingOnes 3, because the loop never lets ones go above total.
  codes[0] = {6, 0b000011};
  for (int total = 1; total <= kMaxTotalCoeff; ++total)
    for (int ones = 0; ones <= std::min(total, 3); ++ones)
      codes[total * 4 + ones] = {6, static_cast<uint16_t>((total - 1) << 2 | ones)};
  return codes;
}

// In the order of CoeffTokenTable( ).
constexpr std::array<TCoeffTokenCodes, 6> kCoeffTokenCodes = {
    ParseCoeffTokens(kCoeffToken0), ParseCoeffTokens(kCoeffToken2),           ParseCoeffTokens(kCoeffToken4),
    FixedLengthCoeffTokens(),       ParseCoeffTokens(kCoeffTokenChromaDc420), ParseCoeffTokens(kCoeffTokenChromaDc422)};
constexpr auto kTotalZeros4x4Codes = ParseRows(kTotalZeros4x4);
constexpr auto kTotalZerosChromaDc420Codes = ParseRows(kTotalZerosChromaDc420);
constexpr auto kTotalZerosChromaDc422Codes = ParseRows(kTotalZerosChromaDc422);
constexpr auto kRunBeforeCodes = ParseRows(kRunBefore);

constexpr int kMaxCodeLength = 16;
constexpr int kLookupEntries = 72;  // the largest table, coeff_token for 2 <= nC < 4, needs 67

struct TVlcEntry {
  // Length 0 marks a slot that begins no code, and ReadCode turns it into -1.
  uint8_t Length = 0;  // 0: no code
  // Value is the index of the code in its source array, which fits uint8_t since the largest array
  // has 68 slots.
  uint8_t Value = 0;
};

// The codes grouped by their leading zeros: bucket z holds those that begin
// with z zeros and a one, told apart by the next bits (as many as the longest
// of them has), so one peek of Width bits finds any code in two steps. The
// last bucket takes every run of LastBucket zeros or more: the table's
// all-zero code if it has one, else nothing.
struct TVlcLookup {
  // Width is the longest code of the table, and the number of bits ReadCode peeks.
  uint8_t Width = 0;
  // LastBucket is the leading-zero count at which ReadCode stops counting.
  uint8_t LastBucket = 0;
  // Offset[z] is where bucket z starts in Entries.
  uint8_t Offset[kMaxCodeLength + 1] = {};
  // Shift[z] moves the bits after bucket z's first one down to the low end of the peeked word, and
  // Mask[z] keeps as many of them as the bucket's longest code has.
  uint8_t Shift[kMaxCodeLength + 1] = {};
  uint8_t Mask[kMaxCodeLength + 1] = {};
  TVlcEntry Entries[kLookupEntries] = {};
};

// Built at compile time; a table that is no prefix code does not compile.
template <size_t N>
constexpr TVlcLookup BuildLookup(const std::array<TVlcCode, N>& Codes) {
  TVlcLookup lookup;
  // restBits[z] is the longest tail, after the leading zeros and the one, among codes with z
  // leading zeros.
  int restBits[kMaxCodeLength + 1] = {};
  int zeroCode = -1;
  int mostZeros = -1;
  for (size_t value = 0; value < N; ++value) {
    const TVlcCode code = Codes[value];
    if (code.Length == 0) continue;
    // Width is the length of the longest code, whether or not it is all zeros.
    lookup.Width = std::max<uint8_t>(lookup.Width, code.Length);
    // An all-zero code has no one to sort it by, so it is kept apart and placed in the last
    // bucket.
    if (code.Bits == 0) {
      if (zeroCode >= 0) throw "two all-zero codes";
      zeroCode = static_cast<int>(value);
      continue;
    }
    // Leading zeros inside the code's own Length. For "0001 01", Length 6 with bit_width 3 gives 3
    // zeros, and the tail has 6 - 3 - 1 = 2 bits.
    const int zeros = code.Length - std::bit_width(code.Bits);
    restBits[zeros] = std::max(restBits[zeros], code.Length - zeros - 1);
    mostZeros = std::max(mostZeros, zeros);
  }
  // With an all-zero code of length L, any run of L or more zeros means that code. Without one,
  // the bucket after the deepest is left with a single empty entry.
  lookup.LastBucket = static_cast<uint8_t>(zeroCode >= 0 ? Codes[zeroCode].Length : mostZeros + 1);
  // A code with at least L leading zeros would begin with the all-zero code, so the table would be
  // no prefix code.
  if (mostZeros >= lookup.LastBucket) throw "the all-zero code begins another code";
  int next = 0;
  for (int zeros = 0; zeros <= lookup.LastBucket; ++zeros) {
    // The last bucket's code ends inside its zeros, so it takes no tail bits and has a single
    // entry.
    const int rest = zeros < lookup.LastBucket ? restBits[zeros] : 0;
    lookup.Offset[zeros] = static_cast<uint8_t>(next);
    lookup.Mask[zeros] = static_cast<uint8_t>((1 << rest) - 1);
    // Example: Width 16 and bucket 3 with rest 2 give Shift 10. The peeked word then keeps its top
    // 6 bits, and Mask 3 leaves the two bits after the one.
    lookup.Shift[zeros] = static_cast<uint8_t>(zeros < lookup.LastBucket ? lookup.Width - zeros - 1 - rest : 0);
    // Each bucket takes 2^rest slots, one for every tail of that many bits.
    next += 1 << rest;
  }
  if (next > kLookupEntries) throw "kLookupEntries is too small";
  for (size_t value = 0; value < N; ++value) {
    const TVlcCode code = Codes[value];
    if (code.Length == 0) continue;
    const TVlcEntry entry{code.Length, static_cast<uint8_t>(value)};
    if (code.Bits == 0) {
      lookup.Entries[lookup.Offset[lookup.LastBucket]] = entry;
      continue;
    }
    const int zeros = code.Length - std::bit_width(code.Bits);
    const int own = code.Length - zeros - 1;
    // A code with a tail shorter than its bucket's longest fills every slot that extends it. With
    // rest 2 and own 0 it fills 4 slots.
    const int spare = restBits[zeros] - own;
    // The code's own tail bits, moved up past the spare bits, give the first of its slots.
    const int first = lookup.Offset[zeros] + ((code.Bits & ((1 << own) - 1)) << spare);
    for (int i = first; i < first + (1 << spare); ++i) {
      // If a slot is already taken, one code is a prefix of another, and the build fails.
      if (lookup.Entries[i].Length != 0) throw "a code begins another code";
      lookup.Entries[i] = entry;
    }
  }
  return lookup;
}

template <size_t N, size_t Tables>
constexpr std::array<TVlcLookup, Tables> BuildLookups(const std::array<std::array<TVlcCode, N>, Tables>& Codes) {
  std::array<TVlcLookup, Tables> lookups{};
  for (size_t i = 0; i < Tables; ++i) lookups[i] = BuildLookup(Codes[i]);
  return lookups;
}

constexpr auto kCoeffTokenLookups = BuildLookups(kCoeffTokenCodes);
constexpr auto kTotalZeros4x4Lookups = BuildLookups(kTotalZeros4x4Codes);
constexpr auto kTotalZerosChromaDc420Lookups = BuildLookups(kTotalZerosChromaDc420Codes);
constexpr auto kTotalZerosChromaDc422Lookups = BuildLookups(kTotalZerosChromaDc422Codes);
constexpr auto kRunBeforeLookups = BuildLookups(kRunBeforeCodes);

int ReadCode(TBitStream4& Reader, const TVlcLookup& Table) {
  // Only peeks. Nothing is taken until an entry is found.
  const uint32_t bits = Reader.NextBitsDW(Table.Width);
  // Shifting left aligns the peeked bits to the top of 32. If all peeked bits are zero,
  // countl_zero returns 32, which the min clamps to LastBucket.
  const int zeros = std::min<int>(std::countl_zero(bits << (32 - Table.Width)), Table.LastBucket);
  const TVlcEntry entry = Table.Entries[Table.Offset[zeros] + ((bits >> Table.Shift[zeros]) & Table.Mask[zeros])];
  // Bits that begin no code of the table give -1 and leave the reader where it was.
  if (entry.Length == 0) return -1;
  // Takes only the found code's length, which may be shorter than Width.
  Reader.DumpBits(entry.Length);
  return entry.Value;
}

size_t CoeffTokenTable(int nC) {
  // nC -1 is chroma DC of 4:2:0, and any lower value takes the 4:2:2 table.
  if (nC == -1) return 4;
  if (nC < -1) return 5;
  // For example nC 5 gives table 2, and nC 8 or more gives the fixed six-bit codes of table 3.
  return nC < 2 ? 0 : nC < 4 ? 1 : nC < 8 ? 2 : 3;
}

// The total_zeros tables of 4x4 blocks and of the chroma DC blocks, which
// maxNumCoeff 4 (2x2) and 8 (2x4) tell apart; tzVlcIndex counts from 1.
size_t TotalZerosFamily(int maxNumCoeff) { return maxNumCoeff == 4 ? 1 : maxNumCoeff == 8 ? 2 : 0; }
constexpr std::span<const TValueCodes> kTotalZerosCodes[] = {kTotalZeros4x4Codes, kTotalZerosChromaDc420Codes,
                                                             kTotalZerosChromaDc422Codes};
constexpr std::span<const TVlcLookup> kTotalZerosLookups[] = {kTotalZeros4x4Lookups, kTotalZerosChromaDc420Lookups,
                                                              kTotalZerosChromaDc422Lookups};

// zerosLeft 1 to 6 each have a row; for example zerosLeft 9 gives min 7, so row 6, which is shared
// by every zerosLeft above 6.
size_t RunBeforeTable(int zerosLeft) { return static_cast<size_t>(std::min(zerosLeft, 7) - 1); }

}  // namespace

// Returns all 68 slots. Combinations the chosen table has no code for have Length 0.
std::span<const TVlcCode> CoeffTokenCodes(int nC) { return kCoeffTokenCodes[CoeffTokenTable(nC)]; }

std::span<const TVlcCode> TotalZerosCodes(int tzVlcIndex, int maxNumCoeff) {
  // tzVlcIndex counts from 1 while the rows count from 0.
  return kTotalZerosCodes[TotalZerosFamily(maxNumCoeff)][static_cast<size_t>(tzVlcIndex - 1)];
}

std::span<const TVlcCode> RunBeforeCodes(int zerosLeft) { return kRunBeforeCodes[RunBeforeTable(zerosLeft)]; }

// Chooses the table by nC the same way CoeffTokenCodes does, so the value returned indexes that
// span.
int Read_coeff_token(TBitStream4& Reader, int nC) { return ReadCode(Reader, kCoeffTokenLookups[CoeffTokenTable(nC)]); }

int Read_total_zeros(TBitStream4& Reader, int tzVlcIndex, int maxNumCoeff) {
  // Uses the same family and row as TotalZerosCodes, so a returned value is a column of that row.
  return ReadCode(Reader, kTotalZerosLookups[TotalZerosFamily(maxNumCoeff)][static_cast<size_t>(tzVlcIndex - 1)]);
}

int Read_run_before(TBitStream4& Reader, int zerosLeft) {
  // Returns the run of zeros before the current coefficient, using the row RunBeforeCodes gives
  // for the same zerosLeft.
  return ReadCode(Reader, kRunBeforeLookups[RunBeforeTable(zerosLeft)]);
}

}  // namespace velarin
