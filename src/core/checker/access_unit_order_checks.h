// The order of NAL units in access units and in the stream (H.264 7.4.1.2.2,
// 7.4.1.2.3, 7.4.2.5, 7.4.2.6): the access unit delimiter first, SEI,
// parameter sets and delimiters never between two slices of one picture, end
// of sequence followed by an IDR picture, nothing after end of stream, prefix
// units before a base slice, extension slices after the base picture.
#pragma once

#include <cstdint>

#include "checker/check_context.h"

namespace velarin {

class TAccessUnitOrderChecks {
 public:
  // Every unit in stream order; for coded slices (1, 2, 5) NewPicture says
  // whether the slice begins a primary picture (redundant slices count as
  // slices of their picture), and Known false that its header could not be
  // read, so the picture it belongs to is not known.
  void OnUnit(TCheckContext& Context, bool NewPicture, bool Known = true);
  // At the end of the stream: units that opened an access unit need its picture.
  void OnEnd(TCheckContext& Context);

 private:
  bool FStarted = false;        // units that open an access unit came since the last slice
  int64_t FStarterOffset = -1;  // the first of them
  uint32_t FStarterType = 0;
  bool FBaseSliceInUnit = false;  // the access unit holds a slice of the base picture
  bool FAfterEndOfSequence = false;
  bool FAfterEndOfStream = false;
  bool FAfterPrefix = false;
  bool FSeenPicture = false;
};

}  // namespace velarin
