// Neighbouring macroblocks and locations of H.264 6.4.9 to 6.4.12, with the
// MBAFF frame rules of Table 6-4: the left (A) and upper (B) neighbours are
// the only ones parsing needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "slice_data/mb_state.h"

namespace velarin {

struct TNeighbour {
  const TMbState* Mb = nullptr;  // nullptr: not available
  int32_t xW = 0;                // location inside it
  int32_t yW = 0;
};

class TNeighbours {
 public:
  // Macroblocks of the picture (frame, field or MBAFF frame) and its width.
  void StartSlice(int32_t PicSizeInMbs, int32_t PicWidthInMbs, bool Mbaff);
  // Makes mbAddr the current macroblock (its state cleared), with its
  // field decoding flag as far as known; SetField changes it once read.
  TMbState& Enter(int32_t mbAddr, bool Field);
  void SetField(bool Field) { FCurrent->Field = Field; }
  void SetFieldOf(int32_t mbAddr, bool Field) { FStates[static_cast<size_t>(mbAddr)].Field = Field; }
  TMbState& Current() { return *FCurrent; }
  int32_t CurrentAddr() const { return FAddr; }
  // Column and row of the current macroblock, or of its pair in an MBAFF
  // frame (in pairs: row 1 is the second row of pairs).
  int32_t Column() const { return FColumn; }
  int32_t Row() const { return FRow; }

  // 6.4.12 for a location left of (xN < 0, 0 <= yN < maxH) or above
  // (0 <= xN < maxW, yN < 0) the current macroblock, or inside it.
  TNeighbour Locate(int32_t xN, int32_t yN, int32_t maxW, int32_t maxH) const {
    // Most locations asked for lie inside the current macroblock.
    if (xN >= 0 && yN >= 0) return TNeighbour{FCurrent, xN, yN};
    if (FMbaff) return LocateInPairs(xN, yN, maxW, maxH);
    return TNeighbour{Available(xN < 0 ? FAddrA : FAddrB), Wrap(xN, maxW), Wrap(yN, maxH)};
  }
  // 6.4.11.1: the macroblocks holding the luma locations (-1, 0) and (0, -1).
  const TMbState* MbA() const { return Locate(-1, 0, 16, 16).Mb; }
  const TMbState* MbB() const { return Locate(0, -1, 16, 16).Mb; }
  // 6.4.10: the top macroblocks of the left and upper macroblock pairs of an
  // MBAFF frame, when available.
  const TMbState* PairA() const;
  const TMbState* PairB() const;
  // The state of an earlier macroblock of the slice, or nullptr.
  const TMbState* Available(int32_t mbAddr) const {
    if (mbAddr < 0 || mbAddr >= static_cast<int32_t>(FStates.size())) return nullptr;
    const TMbState& s = FStates[static_cast<size_t>(mbAddr)];
    return s.Stamp == FStamp ? &s : nullptr;
  }

 private:
  // Table 6-4 for a location outside the current macroblock of an MBAFF frame.
  TNeighbour LocateInPairs(int32_t xN, int32_t yN, int32_t maxW, int32_t maxH) const;
  // A coordinate of the neighbour from one that is -1 (or -2, for the
  // doubled row of Table 6-4) up to below its Max: a wrap, not a division.
  static int32_t Wrap(int32_t v, int32_t Max) { return v < 0 ? v + Max : v; }
  // Column and row of macroblock or pair Index.
  void Place(int32_t Index);

  std::vector<TMbState> FStates;
  uint32_t FStamp = 0;
  int32_t FWidth = 0;
  bool FMbaff = false;
  int32_t FAddr = 0;
  TMbState* FCurrent = nullptr;
  // Of the macroblock or pair last entered; -2 before the slice's first.
  int32_t FIndex = -2;
  int32_t FColumn = 0;
  int32_t FRow = 0;
  // Top of the left and upper pair (MBAFF) or the left and upper macroblock, else -1.
  int32_t FAddrA = -1;
  int32_t FAddrB = -1;
};

}  // namespace velarin
