// sei_rbsp( ) (nal_unit_type 6): the list of SEI messages of one unit and the
// tree of all of them. One Tsei_rbsp serves one selection of one unit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "bitstream/bit_stream4.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/sei_message.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxSeiMessages = 16;

struct Tsei_rbsp {
  // The messages in stream order; entries 0..FCount-1 are valid.
  std::array<std::unique_ptr<Tsei_message>, kMaxSeiMessages> Fsei_message;
  uint32_t FCount = 0;
  // More messages followed than the list holds; they were not read.
  bool FMessagesOmitted = false;
};

// Reads messages until the data ends, the rbsp trailing byte is next, a message
// fails or the list is full. SubsetSPS and MvcHeader may be null; only the SVC
// and MVC payloads read them. False only when an error escapes the loop.
bool Parse_sei_rbsp(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS, const Tpic_parameter_set_rbsp& PPS,
                    uint32_t nal_unit_type, const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                    const Tnal_unit_header_mvc_extension* MvcHeader, Tsei_rbsp& Record);

// Adds one "sei_message( )" per message under Parent (the "sei_rbsp( )" node),
// a nested message under its nesting message's payload node, and "..." when
// messages were omitted.
bool Update_TreeView_sei_rbsp(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_rbsp& SPS,
                              const Tpic_parameter_set_rbsp& PPS, uint32_t nal_unit_type,
                              const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                              const Tnal_unit_header_mvc_extension* MvcHeader, const Tsei_rbsp& Record);

}  // namespace velarin
