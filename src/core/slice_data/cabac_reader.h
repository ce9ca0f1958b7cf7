// The CABAC decoding engine of one slice (H.264 9.3.1.2, 9.3.3.2) with its
// 1024 context variables. The engine reads the RBSP a byte at a time from the
// slice data's first byte; the data must carry the reader's guard bytes.
#pragma once

#include <cstdint>

#include "slice_data/cabac_context_init.h"
#include "slice_data/cabac_tables.h"

namespace velarin {

// pStateIdx << 1 | valMPS. Not a character type, whose stores could alias
// the engine's registers and send them back to memory after every bin.
enum class TCabacContext : uint8_t {};

// codIRange and codIOffset with the bytes behind them. codIOffset sits at
// bit kScale and up of Offset, the bits read ahead of it just below: a
// renormalisation is one shift, and a new pair of bytes is needed only when
// the bits read ahead run out.
struct TCabacEngine {
  static constexpr int kScale = 17;

  uint32_t Range = 0;   // codIRange
  uint32_t Offset = 0;  // codIOffset << kScale, with the bits read ahead
  int32_t Ahead = 0;    // bits read ahead; below 0 while a refill is due
  int32_t Pos = 0;      // next byte of Data to read
  int32_t Size = 0;
  const uint8_t* Data = nullptr;

  uint32_t Decision(TCabacContext& Context);
  uint32_t Bypass();
  void Renormalise(int Shift);
  void Refill();
  uint32_t ByteAt(int32_t At) const { return At < Size ? Data[At] : 0; }
};

class TCabacReader {
 public:
  // Initialises the context variables for the slice (9.3.1.1: I and SI
  // slices use the intra table, others cabac_init_idc's) at SliceQPY, and the
  // engine at byte BytePos of Data (Size bytes of RBSP before the guard).
  void Start(const uint8_t* Data, int32_t Size, int32_t BytePos, bool IntraSlice, uint32_t cabac_init_idc,
             int SliceQPY);
  // Re-initialises the engine alone at BytePos (after I_PCM samples).
  void Restart(int32_t BytePos);

  uint32_t Decision(int ctxIdx) { return FEngine.Decision(FState[ctxIdx]); }
  uint32_t Bypass() { return FEngine.Bypass(); }
  uint32_t Terminate();

  // Bits of the RBSP the engine has consumed, counted from the start of Data:
  // the position a bit reader would have after the bins decoded so far.
  int64_t BitPosition() const { return int64_t{FEngine.Pos} * 8 - FEngine.Ahead; }
  // After Terminate gave 1: the byte where the data after the terminated
  // bin begin (9.3.1.2: the engine then does the last renormalisation and
  // the next element is byte aligned).
  int32_t BytePositionAfterTerminate() const { return static_cast<int32_t>((BitPosition() + 7) >> 3); }
  // A read went past Size.
  bool Overrun() const { return BitPosition() > int64_t{FEngine.Size} * 8; }

 private:
  friend class TCabacBins;

  TCabacEngine FEngine;
  TCabacContext FState[kCabacContexts] = {};
};

// The engine of a reader copied into a local object for a run of many bins
// (a residual block), and put back when it ends: the compiler then keeps
// codIRange and codIOffset in registers from one bin to the next.
class TCabacBins {
 public:
  explicit TCabacBins(TCabacReader& Reader) : FReader(Reader), FEngine(Reader.FEngine) {}
  ~TCabacBins() { FReader.FEngine = FEngine; }
  TCabacBins(const TCabacBins&) = delete;
  TCabacBins& operator=(const TCabacBins&) = delete;

  uint32_t Decision(int ctxIdx) { return FEngine.Decision(FReader.FState[ctxIdx]); }
  uint32_t Bypass() { return FEngine.Bypass(); }

 private:
  TCabacReader& FReader;
  TCabacEngine FEngine;
};

inline void TCabacEngine::Refill() {
  // Bytes past Size read as 0 and are never fetched, so a truncated slice
  // decodes the same whatever follows it.
  const uint32_t Pair = Pos + 2 <= Size ? uint32_t{Data[Pos]} << 8 | Data[Pos + 1] : ByteAt(Pos) << 8 | ByteAt(Pos + 1);
  Pos += 2;
  Offset += Pair << (1 - Ahead);
  Ahead += 16;
}

inline void TCabacEngine::Renormalise(int Shift) {
  Range <<= Shift;
  Offset <<= Shift;
  Ahead -= Shift;
  if (Ahead < 0) Refill();
}

inline uint32_t TCabacEngine::Decision(TCabacContext& Context) {
  const uint32_t s = static_cast<uint32_t>(Context);
  const uint32_t Lps = kCabacLps[(Range & 0xC0) << 1 | s];
  // codIRange after an MPS is 128..510 (the LPS range of a quarter is at
  // most its lowest range less 128): at most one shift renormalises it, and
  // the LPS's shifts come with its range, so no look-up waits for the bin.
  const uint32_t RangeMps = Range - (Lps & 0xFF);
  const uint32_t ShiftMps = (RangeMps >> 8) ^ 1;
  const uint32_t Scaled = RangeMps << kScale;
  // Without branches: whether a bin is the MPS is a coin toss in the
  // residual blocks. Both values stay below 2^27, so the sign of the
  // difference says which is larger; IsLps is all ones for the LPS.
  const uint32_t IsLps = static_cast<uint32_t>(static_cast<int32_t>(Scaled - 1 - Offset) >> 31);
  const uint32_t NormMps = RangeMps << ShiftMps;
  Range = NormMps ^ ((NormMps ^ (Lps >> 16)) & IsLps);
  const uint32_t Shift = ShiftMps ^ ((ShiftMps ^ ((Lps >> 8) & 7)) & IsLps);
  Offset = (Offset - (Scaled & IsLps)) << Shift;
  Ahead -= static_cast<int32_t>(Shift);
  if (Ahead < 0) Refill();
  const uint32_t Bin = s ^ IsLps;
  Context = static_cast<TCabacContext>(kCabacNextState[128 + static_cast<int32_t>(Bin)]);
  return Bin & 1;
}

inline uint32_t TCabacEngine::Bypass() {
  Offset <<= 1;
  if (--Ahead < 0) Refill();
  // Without a branch, as in Decision: bypass bins are signs, as likely 1 as 0.
  const uint32_t Scaled = Range << kScale;
  const uint32_t One = static_cast<uint32_t>(static_cast<int32_t>(Scaled - 1 - Offset) >> 31);
  Offset -= Scaled & One;
  return One & 1;
}

}  // namespace velarin
