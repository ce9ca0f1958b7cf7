// Names of the SEI payload types, as the tree shows them ("pic_timing( )").
#pragma once

#include <cstdint>
#include <string>

namespace velarin {

// "reserved_sei_message( )" for every type without a name of its own.
const char* GetSEIPayloadTypeName(uint32_t payloadType);
// The same name without its "( )", as the log lines write it.
std::string GetSEIPayloadBareName(uint32_t payloadType);

}  // namespace velarin
