// The CABAC decoding engine of one slice (H.264 9.3.1.2, 9.3.3.2) with its
// 1024 context variables. The engine reads the RBSP a byte at a time from the
// slice data's first byte; the data must carry the reader's guard bytes.
#pragma once

#include <cstdint>

namespace velarin {

class TCabacReader {
 public:
  // Initialises the context variables for the slice (9.3.1.1: I and SI
  // slices use the intra table, others cabac_init_idc's) at SliceQPY, and the
  // engine at byte BytePos of Data (Size bytes of RBSP before the guard).
  void Start(const uint8_t* Data, int32_t Size, int32_t BytePos, bool IntraSlice, uint32_t cabac_init_idc,
             int SliceQPY);
  // Re-initialises the engine alone at BytePos (after I_PCM samples).
  void Restart(int32_t BytePos);

  uint32_t Decision(int ctxIdx);
  uint32_t Bypass();
  uint32_t Terminate();

  // Bits of the RBSP the engine has consumed, counted from the start of Data:
  // the position a bit reader would have after the bins decoded so far.
  int64_t BitPosition() const;
  // After Terminate gave 1: the byte where the data after the terminated
  // bin begin (9.3.1.2: the engine then does the last renormalisation and
  // the next element is byte aligned).
  int32_t BytePositionAfterTerminate() const;
  // A read went past Size.
  bool Overrun() const;
};

}  // namespace velarin
