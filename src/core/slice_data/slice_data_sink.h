// Told each element of the slice data as it is read, with where its bits lie:
// the tree of one slice is built from it. Reading without a sink keeps only
// the macroblock records.
#pragma once

#include <cstdint>

namespace velarin {

struct TSliceElement {
  const char* Name = "";  // as H.264 names it: "mb_type", "mvd_l0", "coded_block_flag"
  int8_t Index[3] = {-1, -1, -1};  // its subscripts, -1 where it has fewer
  int64_t Value = 0;
  int64_t FirstBit = 0;  // in the RBSP, from the NAL unit header byte
  int8_t Partition = 0;  // whose RBSP: 0 the slice's own (or partition A's), 1 partition B, 2 partition C
  int32_t Bits = 0;      // under CABAC the bits the engine took while decoding it
};

class TSliceDataSink {
 public:
  virtual ~TSliceDataSink() = default;
  // A macroblock begins (mb_addr) or a structure within it ("mb_pred( )",
  // "residual_block( )" with the block's name in Detail).
  virtual void Open(const char* Structure, const char* Detail) = 0;
  virtual void Element(const TSliceElement& Element) = 0;
  // A residual block's levels (coeffLevel[startIdx..endIdx]).
  virtual void Levels(const int32_t* coeffLevel, int Count) = 0;
  virtual void Close() = 0;
};

}  // namespace velarin
