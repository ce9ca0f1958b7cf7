// Changes one element of a NAL unit and writes the unit again: the element in
// its own code, the bits after it moved, the RBSP trailing bits and
// emulation prevention done again. In a CABAC slice the
// cabac_alignment_one_bit run takes up the change, so that the slice data
// keep their bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bitstream/read_log.h"

namespace velarin {

// What of the unit's syntax an edit must keep.
struct TUnitLayout {
  uint32_t nal_unit_type = 0;
  // A slice whose data are CABAC: they start on the byte after the header's
  // end, HeaderEndBit (in the RBSP, from the header byte).
  bool CabacSlice = false;
  int64_t HeaderEndBit = -1;
};

struct TEditOutcome {
  bool Done = false;
  std::string Message;        // why not, when not done
  std::vector<uint8_t> Unit;  // the new unit: start code, header and payload
};

// Checks Value against the range of the element's code and of its meaning;
// false with a message that names the range when it lies outside, or when
// the element is not one an edit may change.
bool CheckEditValue(std::string_view Name, const TBitPlace& Place, int64_t Value, std::string& Message);

// Writes Unit (its bytes from the start code, at file offset Offset) again
// with the element at Place set to Value.
TEditOutcome RewriteElement(const std::vector<uint8_t>& Unit, int64_t Offset, const TUnitLayout& Layout,
                            const TBitPlace& Place, int64_t Value);

}  // namespace velarin
