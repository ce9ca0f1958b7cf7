// sei_message( ): one SEI message header (payloadType, payloadSize), its
// decoded payload record, the reading of its payload within the declared size,
// and its subtree.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bitstream/bit_stream4.h"
#include "syntax/nal_unit_header_mvc_extension.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/sei_payload_record.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/subset_seq_parameter_set_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin {

struct Tsei_message {
  uint32_t payloadType = 0;
  uint32_t payloadSize = 0;  // as declared in the stream
  // Index in the unit's message list of the nesting message that holds this
  // one, or -1 for a message at the unit's top level.
  int32_t NestedIn = -1;
  // For scalable_nesting and mvc_scalable_nesting: the bytes of the payload
  // after the nesting header, which hold the nested messages.
  uint32_t NestedBytes = 0;
  // The record the payload was read into; empty for an empty payload and for
  // types that are skipped whole.
  TSEIPayloadRecord Record;
};

// payloadType and payloadSize: 255 for every 0xFF byte, then the last byte.
// False when the data end before that byte.
bool Read_sei_message_header(TBitStream4& Reader, uint32_t& payloadType, uint32_t& payloadSize);

// A payload's own bytes followed by zeros, read by a reader of its own: a
// payload that claims more than it holds reads zeros, never the next message.
class TSEIPayloadCopy {
 public:
  TSEIPayloadCopy(const uint8_t* Payload, int32_t Size);
  TSEIPayloadCopy(const TSEIPayloadCopy&) = delete;
  TSEIPayloadCopy& operator=(const TSEIPayloadCopy&) = delete;
  TBitStream4& Reader() { return FReader; }

 private:
  std::vector<uint8_t> FBytes;
  TBitStream4 FReader;
};

// Reads one message header and its payload; true when the message is kept. A
// payload is read from a TSEIPayloadCopy; afterwards the reader stands at the
// payload's declared end. A message with payloadSize 0 is kept without a
// record and the next message follows at once; a header that runs past the
// data ends the list. A payloadSize beyond the unit's end is cut to the bytes
// left. A nesting message leaves the reader after its header, on its nested
// messages.
bool Parse_sei_message(TBitStream4& Reader, const Tseq_parameter_set_rbsp& SPS, const Tpic_parameter_set_rbsp& PPS,
                       uint32_t nal_unit_type, const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                       const Tnal_unit_header_mvc_extension* MvcHeader, Tsei_message& Message);

// Aligns Reader and skips to the end of a payload that began at StartByteIndex;
// false (and a log line) when the payload parse already went past it.
bool Goto_end_of_sei_message(TBitStream4& Reader, int32_t StartByteIndex, uint32_t PayloadSize);

// Adds "sei_message( )" with its header elements, "sei_payload( )" and the
// payload's name node under Parent; PayloadNode receives that name node.
bool Update_TreeView_sei_message(TSyntaxTree& Tree, TNodeId Parent, const Tseq_parameter_set_rbsp& SPS,
                                 const Tpic_parameter_set_rbsp& PPS, uint32_t nal_unit_type,
                                 const Tsubset_seq_parameter_set_rbsp* SubsetSPS,
                                 const Tnal_unit_header_mvc_extension* MvcHeader, const Tsei_message& Message,
                                 TNodeId& PayloadNode);

}  // namespace velarin
