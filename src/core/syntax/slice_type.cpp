/*
 * Reads just enough of a slice payload to get slice_type, and maps slice_type to a display name.
 */
#include "syntax/slice_type.h"

#include "log.h"

namespace velarin {

bool Parse_slice_type(TBitStream4& Reader, uint32_t& slice_type) {
  try {
    Reader.Read_ue();
    slice_type = Reader.Read_ue();
    return true;
  } catch (...) {
    Log("tsv: Error in Parse_slice_type call...");
    return false;
  }
}

const char* GetSliceTypeName(uint32_t slice_type) {
  static constexpr const char* kNames[] = {"P Slice", "B Slice", "I Slice", "SP Slice", "SI Slice"};
  // Values 5 to 9 wrap onto the same names as 0 to 4: 7 % 5 = 2 gives "I Slice". Any value gives
  // an index from 0 to 4.
  return kNames[slice_type % 5];
}

}  // namespace velarin
