// Where a NAL unit begins and ends when only a position in the file is known:
// the rules every reader of the file shares, so that the list, the tree, the
// searches and the tools agree on a unit's offset and length.
#pragma once

#include <cstdint>

#include "io/read_only_file.h"

namespace velarin {

// The offset of the unit whose start code covers Position (a position on the
// second, third or fourth byte of a start code stands for that unit), else
// Position itself.
int64_t UnitOffsetAt(const TReadOnlyFile& File, int64_t Position);

// The offset of the first start code at or after From, or the end of the file
// when none follows: the end of a unit whose bytes up to From hold no start
// code. -1 when the file cannot be read.
int64_t NextStartCodeFrom(const TReadOnlyFile& File, int64_t From);

}  // namespace velarin
