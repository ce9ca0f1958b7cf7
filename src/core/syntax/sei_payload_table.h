// The SEI payload types, one row each: the name the tree shows, how the
// payload is read into its record and shown, and whether the type is
// reserved. Types no row names are reserved.
#pragma once

#include <cstdint>
#include <string>

#include "bitstream/bit_stream4.h"
#include "syntax/nal_unit_header_mvc_extension.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/sei_payload_record.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/subset_seq_parameter_set_rbsp.h"
#include "syntax/syntax_tree.h"

namespace velarin {

// What payloads read besides their own bits. SubsetSPS and MvcHeader may be
// null; only the MVC payloads read them.
struct TSEIContext {
  const Tseq_parameter_set_rbsp& SPS;
  const Tpic_parameter_set_rbsp& PPS;
  const Tsubset_seq_parameter_set_rbsp* SubsetSPS;
  const Tnal_unit_header_mvc_extension* MvcHeader;
};

struct TSEIPayloadRow {
  uint32_t payloadType;
  const char* Name;  // "pic_timing( )"
  // Makes the record and reads it; false when it cannot be made or the
  // payload is refused. Null for a type whose payload is skipped whole.
  bool (*Read)(TBitStream4& Reader, const TSEIContext& Context, TSEIPayloadRecord& Record);
  // Shows the record under Parent; false (and a log line) when it is missing.
  bool (*Show)(TSyntaxTree& Tree, TNodeId Parent, const TSEIContext& Context, const TSEIPayloadRecord& Record);
  bool Reserved;
};

// The row of payloadType; the reserved row for a type without one of its own.
const TSEIPayloadRow& SEIPayloadRow(uint32_t payloadType);

// The row's name, "reserved_sei_message( )" for every type without a row.
inline const char* GetSEIPayloadTypeName(uint32_t payloadType) { return SEIPayloadRow(payloadType).Name; }
// The same name without its "( )", as the log lines write it.
std::string GetSEIPayloadBareName(uint32_t payloadType);

}  // namespace velarin
