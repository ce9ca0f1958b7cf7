// Maps the bits of a unit's RBSP back to the file: the RBSP lacks the 03 of
// every 00 00 03 that emulation prevention put in.
#pragma once

#include <cstdint>
#include <vector>

#include "bitstream/read_log.h"

namespace velarin {

class TRbspMap {
 public:
  TRbspMap() = default;
  // The RBSP came from the bytes at file offset Offset; Removed holds the
  // indexes (among those bytes) of the 03 bytes dropped, ascending.
  TRbspMap(int64_t Offset, const std::vector<int32_t>& Removed);

  // The file bit of the RBSP's bit Bit.
  int64_t FileBit(int64_t Bit) const;
  // The place of Bits bits from the RBSP's bit First, read in Code.
  TBitPlace Place(int64_t First, int64_t Bits, TElementCode Code) const;
  // The RBSP bit of the file's bit FileBit (which lies in no dropped byte).
  int64_t RbspBit(int64_t FileBit) const;
  // The file offset of the RBSP byte Byte.
  int64_t FileByte(int64_t Byte) const { return FileBit(8 * Byte) / 8; }
  int64_t Offset() const { return FOffset; }
  // Whether the file byte at Offset is a 03 that emulation prevention put in.
  bool IsDropped(int64_t FileOffset) const;
  // Those bytes in [From, To) of the file.
  std::vector<int64_t> DroppedIn(int64_t From, int64_t To) const;

 private:
  int64_t FOffset = 0;
  // For each dropped byte, the RBSP index of the byte after it: RBSP bytes
  // from there on lie one more byte further in the file.
  std::vector<int64_t> FShifts;
  std::vector<int64_t> FDropped;  // their file offsets, ascending
};

}  // namespace velarin
