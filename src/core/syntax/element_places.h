// Gives element nodes their places. The presenters build a tree from records
// that a parse filled before, so the places come from the reads that parse
// logged: each element node takes the next read of its code and width whose
// bits hold its value, and a node no read answers keeps no place.
#pragma once

#include <cstdint>

#include "bitstream/rbsp_map.h"
#include "bitstream/read_log.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// A unit's RBSP (from its first byte) and where it came from in the file.
struct TPlacedUnit {
  const uint8_t* Rbsp = nullptr;
  int64_t Size = 0;
  const TRbspMap* Map = nullptr;
};

// Places the element nodes that Tree made from node FirstNode on (in the
// order they were made) at the reads of Log, whose bits count from bit
// LogOrigin of Unit's RBSP.
void PlaceElements(TSyntaxTree& Tree, TNodeId FirstNode, const TReadLog& Log, int64_t LogOrigin,
                   const TPlacedUnit& Unit);

// The value of the bits of a read, decoded in its code; false when they do
// not decode (a fixed read longer than 64 bits, a code past the data).
bool DecodeRead(const uint8_t* Rbsp, int64_t Size, int64_t FirstBit, int64_t Bits, TElementCode Code, int64_t& Value);

}  // namespace velarin
