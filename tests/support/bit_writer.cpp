/*
 * Packs bits most significant first into a growing byte vector, with FFree counting the unused low
 * bits of the last byte (8 means a new byte is needed). It then wraps the finished RBSP in Annex B
 * framing. Every element writer funnels into u().
 */
#include "bit_writer.h"

#include <stdexcept>

#include "bitstream/bit_stream4.h"

namespace velarin::test {

TBitWriter& TBitWriter::u(int bits, uint64_t value) {
  for (int i = bits - 1; i >= 0; --i) {
    if (FFree == 8) FBytes.push_back(0);
    --FFree;
    // For example, u(3, 5) on an empty writer pushes one byte and sets its bits 7 and 5, giving
    // 0xA0 with FFree 5.
    if ((value >> i) & 1) FBytes.back() |= static_cast<uint8_t>(1u << FFree);
    if (FFree == 0) FFree = 8;
  }
  return *this;
}

TBitWriter& TBitWriter::ue(uint32_t value) {
  const uint64_t code = uint64_t{value} + 1;
  int length = 0;
  while ((code >> length) > 1) ++length;
  u(length, 0);
  return u(length + 1, code);
}

TBitWriter& TBitWriter::se(int32_t value) {
  const int64_t v = value;
  // Positive v maps to 2v-1 and the rest to -2v, so se(-1) writes ue(2), which is 011.
  return ue(static_cast<uint32_t>(v > 0 ? 2 * v - 1 : -2 * v));
}

TBitWriter& TBitWriter::bits(std::string_view text) {
  for (char c : text) {
    if (c == '0' || c == '1')
      u(1, c == '1' ? 1 : 0);
    else if (c != ' ')
      throw std::invalid_argument("bit string holds a character other than 0, 1 and blank");
  }
  return *this;
}

TBitWriter& TBitWriter::trailing() {
  u(1, 1);
  return align_zero();
}

TBitWriter& TBitWriter::align_zero() {
  if (FFree != 8) u(FFree, 0);
  return *this;
}

TBitWriter& TBitWriter::bytes(std::initializer_list<uint8_t> values) {
  for (uint8_t b : values) u(8, b);
  return *this;
}

std::vector<uint8_t> AddEmulationPrevention(const std::vector<uint8_t>& rbsp) {
  std::vector<uint8_t> out;
  int zeros = 0;
  for (uint8_t b : rbsp) {
    // The 03 itself resets the count, so 00 00 01 becomes 00 00 03 01.
    if (zeros >= 2 && b <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return out;
}

std::vector<uint8_t> MakeNAL(uint8_t header, const std::vector<uint8_t>& rbsp, int start_code_length) {
  std::vector<uint8_t> out;
  if (start_code_length == 4) out.push_back(0);
  // The header byte goes out unescaped; only the payload passes through emulation prevention.
  out.insert(out.end(), {0, 0, 1, header});
  const auto payload = AddEmulationPrevention(rbsp);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<uint8_t> WithGuard(std::vector<uint8_t> bytes) {
  bytes.resize(bytes.size() + kBitStreamGuardBytes, 0);
  return bytes;
}

}  // namespace velarin::test
