// Reads the bits of a NAL unit straight from the file's bytes, stepping over
// every emulation-prevention 03 by itself: the independent reader that the
// places of tree nodes are checked with. Written for clarity, not speed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace velarin::test {

class TFileBits {
 public:
  // The unit occupies File[Begin, End) (start code included).
  TFileBits(const std::vector<uint8_t>& File, size_t Begin, size_t End);

  // Whether the file byte at Offset is an emulation-prevention 03 of the unit.
  bool IsPreventionByte(size_t Offset) const;
  // Positions the reader at file bit Bit; false when it is not a bit of the
  // unit's payload (outside the unit, or inside a 03 that was put in).
  bool Seek(int64_t FileBit);
  std::optional<uint64_t> Read(int Count);
  std::optional<uint64_t> ReadUe();
  std::optional<int64_t> ReadSe();
  // RBSP bits read since the last Seek.
  int64_t Taken() const { return FTaken; }
  // File bit of the next bit to read.
  int64_t FileBit() const { return FBit; }

 private:
  std::optional<uint32_t> Bit();
  const std::vector<uint8_t>& FFile;
  size_t FBegin, FEnd;
  std::vector<bool> FPrevention;  // by offset from Begin
  int64_t FBit = 0;
  int64_t FTaken = 0;
};

}  // namespace velarin::test
