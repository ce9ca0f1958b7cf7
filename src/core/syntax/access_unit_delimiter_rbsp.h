// access_unit_delimiter_rbsp( ) (nal_unit_type 9): the slice types the access
// unit's primary picture may hold.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Taccess_unit_delimiter_rbsp {
  uint32_t primary_pic_type = 0;
};

void Parse_access_unit_delimiter_rbsp(TBitStream4& Reader, Taccess_unit_delimiter_rbsp& Record);
// Adds the delimiter's element under Parent (its structure node).
void Update_TreeView_access_unit_delimiter_rbsp(TSyntaxTree& Tree, TNodeId Parent,
                                                const Taccess_unit_delimiter_rbsp& Record);

}  // namespace velarin
