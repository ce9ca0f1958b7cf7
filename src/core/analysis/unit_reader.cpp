#include "analysis/unit_reader.h"

#include <algorithm>
#include <cstring>

#include "bitstream/bit_stream4.h"
#include "bitstream/emulation_prevention.h"

namespace velarin {

bool TUnitReader::Read(const TH264Map& Unit, int32_t MaxBytes) {
  const int64_t start = Unit.Offset + Unit.NALByteIdx;
  const int64_t count = std::min<int64_t>(std::max<int64_t>(Unit.NALUnitSize - Unit.NALByteIdx, 0), MaxBytes);
  if (count <= 0) return false;
  if (start < FWindowStart || start + count > FWindowStart + FWindowCount) {
    const int64_t want = std::max(kWindowBytes, count);
    FWindow.resize(static_cast<size_t>(want));
    FWindowStart = start;
    FWindowCount = std::max<int64_t>(FFile.ReadAt(start, FWindow.data(), want), 0);
  }
  const int64_t got = std::min(count, FWindowStart + FWindowCount - start);
  if (got <= 0) return false;
  FRbsp.resize(static_cast<size_t>(got) + kBitStreamGuardBytes);
  FRbspSize =
      RemoveEmulationPreventionBytes(FWindow.data() + (start - FWindowStart), static_cast<int32_t>(got), FRbsp.data());
  std::memset(FRbsp.data() + FRbspSize, 0, kBitStreamGuardBytes);
  return true;
}

}  // namespace velarin
