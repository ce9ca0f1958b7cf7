// The filter of the Remove commands: copies the NAL units of a byte stream,
// start codes included, except the units of one nal_unit_type beyond the
// first KeepCount of them. It runs over a TBuffer that the caller fills with
// reads of the source, so memory stays bounded whatever the stream holds.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/buffer.h"
#include "io/output_file.h"

namespace velarin {

// Bytes of an unfinished unit the filter holds before it passes them on: a
// unit longer than this streams through, so the queue never grows beyond one
// read plus this much.
constexpr int64_t kRemoveFilterHeldBytes = 512000;

struct TRemoveFilterState {
  int32_t KeepCount = 0;  // units of the removed type still to be kept
  // The first kept unit of the type (header and payload, trailing zero bytes
  // left out), so that dropped units can be compared with it: dropping a
  // parameter set that differs from the kept one changes how the copy decodes.
  bool Kept = false;
  std::vector<uint8_t> KeptUnit;
  int64_t Dropped = 0;           // units of the type left out
  int64_t DroppedDiffering = 0;  // of those, units whose content differs from the kept one
  // A unit longer than the held bytes whose head was already passed on (or
  // dropped); its remaining bytes come at the head of the next call.
  enum class TOpenUnit { None, Keep, Drop } Open = TOpenUnit::None;
};

// Consumes the complete units at the head of Buffer (every unit when
// EndOfStream) and writes those kept to Out. Bytes before the first start code
// and at most three bytes at the very end that form no unit are never
// written. False (logged) when Out refuses bytes or memory runs out.
bool RemoveNALTypeProcessBuffer(TBuffer& Buffer, TByteSink& Out, uint8_t NALUnitType, TRemoveFilterState& State,
                                bool EndOfStream);

}  // namespace velarin
