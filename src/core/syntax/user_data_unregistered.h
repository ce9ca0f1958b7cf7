// user_data_unregistered( ) SEI (payloadType 5): the UUID that names the data,
// and the data bytes as text when they are printable (an encoder's settings
// string, x264's among them); other data is skipped with the rest of the payload.
#pragma once

#include <cstdint>
#include <string>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr int kUuidBytes = 16;

struct Tuser_data_unregistered {
  uint8_t uuid_iso_iec_11578[kUuidBytes];  // stream order
  // The user_data_payload_byte bytes when all are printable ASCII (trailing
  // NUL bytes aside); empty otherwise.
  std::string PayloadText;
};

void Parse_user_data_unregistered(TBitStream4& Reader, Tuser_data_unregistered& Record);
void Update_TreeView_user_data_unregistered(TSyntaxTree& Tree, TNodeId Parent, const Tuser_data_unregistered& Record);

// "{33221100-5544-7766-8899-AABBCCDDEEFF}" for the bytes 00 11 .. FF: the first
// three groups little-endian, as a GUID lies in memory.
std::string GetUuidText(const uint8_t (&Bytes)[kUuidBytes]);

}  // namespace velarin
