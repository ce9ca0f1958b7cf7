#include "index/nal_peek.h"

#include <algorithm>

#include "bitstream/bit_stream4.h"
#include "bitstream/emulation_prevention.h"

namespace velarin {

void ProcessNAL(uint8_t HeaderByte, const uint8_t* Payload, int64_t PayloadSize, TH264Map& Map) {
  Map.NALUnitType = HeaderByte & 0x1F;
  if (!IsSliceNALUnitType(Map.NALUnitType) || PayloadSize <= 0) return;
  // Zeroed guard bytes after the RBSP keep the reader's look-ahead in this
  // buffer and make a truncated header read as zeros.
  uint8_t rbsp[kSlicePeekBytes + kBitStreamGuardBytes] = {};
  const int32_t taken = static_cast<int32_t>(std::min<int64_t>(PayloadSize, kSlicePeekBytes));
  const int32_t size = RemoveEmulationPreventionBytes(Payload, taken, rbsp);
  TBitStream4 reader;
  reader.SetData(rbsp, size);
  Map.FirstMBInSlice = static_cast<int32_t>(reader.Read_ue());
  Map.SliceType = static_cast<int32_t>(reader.Read_ue());
}

}  // namespace velarin
