// The macroblock records of the one picture a view shows, read without
// walking the stream from its start: the walk takes the parameter sets the
// picture needs (found back from it in the map) and then the picture's units.
#pragma once

#include <cstdint>

#include "analysis/picture_macroblocks.h"
#include "index/h264_mapper_thread.h"
#include "io/read_only_file.h"

namespace velarin {

// The picture of the coded slice at SliceOffset; false when
// the map does not hold that unit or no SPS and PPS precede it.
bool ReadPictureMacroblocksAt(const TReadOnlyFile& File, const TH264MapperThread& Mapper, int64_t SliceOffset,
                              TPictureMacroblocks& Out);

struct TByteRange {
  int64_t Offset = 0;
  int64_t Length = 0;  // 0 when the bits could not be placed
};
// The bytes of the unit at UnitOffset that hold Bits bits from RBSP bit
// FirstBit on (counted from the header byte), emulation prevention bytes
// between them included.
TByteRange MacroblockBytes(const TReadOnlyFile& File, int64_t UnitOffset, int64_t FirstBit, int64_t Bits);

}  // namespace velarin
