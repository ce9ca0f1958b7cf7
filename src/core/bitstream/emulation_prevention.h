// Turns a NAL unit into its RBSP: every 00 00 03 loses its 03; and back.
#pragma once

#include <cstdint>
#include <vector>

namespace velarin {

// Copies Length bytes from Source to Dest, dropping the 03 of every 00 00 03.
// Dest must hold Length bytes; answers the number of bytes written. Removed,
// when given, receives the indexes in Source of the bytes dropped.
int32_t RemoveEmulationPreventionBytes(const uint8_t* Source, int32_t Length, uint8_t* Dest,
                                       std::vector<int32_t>* Removed = nullptr);

// The unit's bytes for an RBSP (from the header byte): a 03 goes in after
// every 00 00 that a byte 00..03 follows, and after a final 00.
std::vector<uint8_t> AddEmulationPreventionBytes(const std::vector<uint8_t>& Rbsp);

}  // namespace velarin
