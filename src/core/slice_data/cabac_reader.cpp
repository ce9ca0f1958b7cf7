#include "slice_data/cabac_reader.h"

#include <algorithm>

namespace velarin {

void TCabacReader::Start(const uint8_t* Data, int32_t Size, int32_t BytePos, bool IntraSlice, uint32_t cabac_init_idc,
                         int SliceQPY) {
  FEngine.Data = Data;
  FEngine.Size = Data ? std::max(Size, 0) : 0;
  const TCabacInitValue* Init = CabacInitValues(IntraSlice, cabac_init_idc);
  const int QP = std::clamp(SliceQPY, 0, 51);
  for (int i = 0; i < kCabacContexts; ++i) {
    const int Pre = std::clamp(((Init[i].m * QP) >> 4) + Init[i].n, 1, 126);
    FState[i] = static_cast<TCabacContext>(Pre <= 63 ? (63 - Pre) << 1 : (Pre - 64) << 1 | 1);
  }
  Restart(BytePos);
}

void TCabacReader::Restart(int32_t BytePos) {
  FEngine.Range = 510;
  FEngine.Offset = 0;
  FEngine.Pos = std::max(BytePos, 0);
  // The first refill puts the first nine bits at kScale and up.
  FEngine.Ahead = -9;
  FEngine.Refill();
}

uint32_t TCabacReader::Terminate() {
  FEngine.Range -= 2;
  if (FEngine.Offset >= FEngine.Range << TCabacEngine::kScale) return 1;
  if (FEngine.Range < 256) FEngine.Renormalise(1);
  return 0;
}

}  // namespace velarin
