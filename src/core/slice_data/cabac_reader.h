// The CABAC decoding engine of one slice (H.264 9.3.1.2, 9.3.3.2) with its
// 1024 context variables. The engine reads the RBSP a byte at a time from the
// slice data's first byte; the data must carry the reader's guard bytes.
#pragma once

#include <bit>
#include <cstdint>

#include "slice_data/cabac_context_init.h"
#include "slice_data/cabac_tables.h"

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
  int64_t BitPosition() const { return int64_t{FPos} * 8 - FAhead; }
  // After Terminate gave 1: the byte where the data after the terminated
  // bin begin (9.3.1.2: the engine then does the last renormalisation and
  // the next element is byte aligned).
  int32_t BytePositionAfterTerminate() const { return static_cast<int32_t>((BitPosition() + 7) >> 3); }
  // A read went past Size.
  bool Overrun() const { return BitPosition() > int64_t{FSize} * 8; }

 private:
  // codIOffset sits at bit kScale and up of FOffset, the bits read ahead of
  // it just below: a renormalisation is one shift, and a new pair of bytes is
  // needed only when the bits read ahead run out.
  static constexpr int kScale = 17;

  void Renormalise(int Shift);
  void Refill();
  uint32_t ByteAt(int32_t Pos) const { return Pos < FSize ? FData[Pos] : 0; }

  uint32_t FRange = 0;   // codIRange
  uint32_t FOffset = 0;  // codIOffset << kScale, with the bits read ahead
  int32_t FAhead = 0;    // bits read ahead; below 0 while a refill is due
  int32_t FPos = 0;      // next byte of FData to read
  int32_t FSize = 0;
  const uint8_t* FData = nullptr;
  uint8_t FState[kCabacContexts] = {};  // pStateIdx << 1 | valMPS
};

inline void TCabacReader::Refill() {
  // Bytes past Size read as 0 and are never fetched, so a truncated slice
  // decodes the same whatever follows it.
  const uint32_t Pair =
      FPos + 2 <= FSize ? uint32_t{FData[FPos]} << 8 | FData[FPos + 1] : ByteAt(FPos) << 8 | ByteAt(FPos + 1);
  FPos += 2;
  FOffset += Pair << (1 - FAhead);
  FAhead += 16;
}

inline void TCabacReader::Renormalise(int Shift) {
  FRange <<= Shift;
  FOffset <<= Shift;
  FAhead -= Shift;
  if (FAhead < 0) Refill();
}

inline uint32_t TCabacReader::Decision(int ctxIdx) {
  uint8_t& State = FState[ctxIdx];
  const uint32_t s = State;
  const uint32_t RangeLps = kCabacRangeLps[s >> 1][(FRange >> 6) & 3];
  FRange -= RangeLps;
  const uint32_t Scaled = FRange << kScale;
  uint32_t Bin;
  if (FOffset < Scaled) {
    Bin = s & 1;
    State = kCabacNextState[0][s];
    if (FRange >= 256) return Bin;
  } else {
    FOffset -= Scaled;
    FRange = RangeLps;
    Bin = (s & 1) ^ 1;
    State = kCabacNextState[1][s];
  }
  // codIRange is 2..255 here: the shifts that bring it back to 256..510.
  Renormalise(std::countl_zero(FRange) - 23);
  return Bin;
}

inline uint32_t TCabacReader::Bypass() {
  FOffset <<= 1;
  if (--FAhead < 0) Refill();
  const uint32_t Scaled = FRange << kScale;
  if (FOffset < Scaled) return 0;
  FOffset -= Scaled;
  return 1;
}

}  // namespace velarin
