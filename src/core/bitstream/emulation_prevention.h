// Turns a NAL unit into its RBSP: every 00 00 03 loses its 03.
#pragma once

#include <cstdint>

namespace velarin {

// Copies Length bytes from Source to Dest, dropping the 03 of every 00 00 03.
// Dest must hold Length bytes; answers the number of bytes written.
int32_t RemoveEmulationPreventionBytes(const uint8_t* Source, int32_t Length, uint8_t* Dest);

}  // namespace velarin
