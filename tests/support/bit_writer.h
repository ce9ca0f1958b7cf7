// Writes syntax elements bit by bit, so tests build exactly the units they need:
// u(n), ue(v), se(v), the RBSP trailing bits, and Annex B framing with
// emulation prevention.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace velarin::test {

class TBitWriter {
 public:
  TBitWriter& u(int bits, uint64_t value);
  TBitWriter& flag(bool value) { return u(1, value ? 1 : 0); }
  TBitWriter& ue(uint32_t value);
  TBitWriter& se(int32_t value);
  // A string of '0' and '1' characters (blanks ignored).
  TBitWriter& bits(std::string_view text);
  // rbsp_stop_one_bit and alignment zeros.
  TBitWriter& trailing();
  TBitWriter& align_zero();
  TBitWriter& bytes(std::initializer_list<uint8_t> values);

  const std::vector<uint8_t>& data() const { return FBytes; }
  int64_t bit_count() const { return static_cast<int64_t>(FBytes.size()) * 8 - (FFree == 8 ? 0 : FFree); }

 private:
  std::vector<uint8_t> FBytes;
  int FFree = 8;  // unused bits in the last byte
};

// Inserts 03 after every 00 00 that is followed by a byte 00..03.
std::vector<uint8_t> AddEmulationPrevention(const std::vector<uint8_t>& rbsp);
// Start code (4 or 3 bytes), header byte, escaped payload.
std::vector<uint8_t> MakeNAL(uint8_t header, const std::vector<uint8_t>& rbsp, int start_code_length = 4);
// A payload buffer with the reader's guard bytes (zero) after it.
std::vector<uint8_t> WithGuard(std::vector<uint8_t> bytes);

}  // namespace velarin::test
