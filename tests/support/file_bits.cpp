/*
 * Reads the RBSP bits of one NAL unit straight from the file bytes. The constructor marks each
 * emulation-prevention byte once. Seek places the reader on a payload bit, and Bit steps over
 * marked bytes while counting the bits taken. Read, ReadUe and ReadSe build fixed-length and
 * Exp-Golomb values out of Bit.
 */
#include "file_bits.h"

namespace velarin::test {

TFileBits::TFileBits(const std::vector<uint8_t>& File, size_t Begin, size_t End)
    : FFile(File), FBegin(Begin), FEnd(End), FPrevention(End - Begin, false) {
  // After the start code, a 03 that follows two zero bytes of the unit's
  // payload was put in; the zeros before it are counted afresh after it.
  size_t at = Begin;
  while (at < End && FFile[at] == 0) ++at;
  // Steps over the byte that follows the leading zeros, taking it as the start code's 01.
  ++at;  // the start code's 01
  int zeros = 0;
  for (; at < End; ++at) {
    // For example, in 00 00 03 01 the 03 is marked. Because the zero count resets, 00 00 03 00 00
    // 03 marks both 03 bytes.
    if (zeros >= 2 && FFile[at] == 3) {
      FPrevention[at - Begin] = true;
      zeros = 0;
      continue;
    }
    zeros = FFile[at] == 0 ? zeros + 1 : 0;
  }
}

bool TFileBits::IsPreventionByte(size_t Offset) const {
  return Offset >= FBegin && Offset < FEnd && FPrevention[Offset - FBegin];
}

bool TFileBits::Seek(int64_t FileBit) {
  const size_t byte = static_cast<size_t>(FileBit / 8);
  if (FileBit < 0 || byte < FBegin || byte >= FEnd || IsPreventionByte(byte)) return false;
  FBit = FileBit;
  FTaken = 0;
  return true;
}

std::optional<uint32_t> TFileBits::Bit() {
  size_t byte = static_cast<size_t>(FBit / 8);
  // Skipping a marked byte moves FBit to bit 0 of the next byte.
  while (byte < FEnd && IsPreventionByte(byte)) {
    ++byte;
    FBit = static_cast<int64_t>(byte) * 8;
  }
  if (byte >= FEnd) return std::nullopt;
  const uint32_t bit = (FFile[byte] >> (7 - FBit % 8)) & 1u;
  ++FBit;
  ++FTaken;
  return bit;
}

std::optional<uint64_t> TFileBits::Read(int Count) {
  uint64_t value = 0;
  for (int i = 0; i < Count; ++i) {
    const std::optional<uint32_t> bit = Bit();
    if (!bit) return std::nullopt;
    value = value << 1 | *bit;
  }
  return value;
}

std::optional<uint64_t> TFileBits::ReadUe() {
  int zeros = 0;
  for (;;) {
    const std::optional<uint32_t> bit = Bit();
    // Reaching the end of the unit, or finding more than 32 leading zeros, gives nullopt.
    if (!bit || zeros > 32) return std::nullopt;
    if (*bit == 1) break;
    ++zeros;
  }
  const std::optional<uint64_t> suffix = Read(zeros);
  if (!suffix) return std::nullopt;
  // For example, 00101 has 2 zeros and suffix 01 = 1, so the value is 3 + 1 = 4.
  return (uint64_t{1} << zeros) - 1 + *suffix;
}

std::optional<int64_t> TFileBits::ReadSe() {
  const std::optional<uint64_t> k = ReadUe();
  if (!k) return std::nullopt;
  // Odd codes map to positive values and even codes to negative ones: 1 gives 1, 2 gives -1, 3
  // gives 2, 4 gives -2.
  return (*k & 1) ? static_cast<int64_t>((*k + 1) / 2) : -static_cast<int64_t>(*k / 2);
}

}  // namespace velarin::test
