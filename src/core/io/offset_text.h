// A file offset as every view and report writes it: "0x" and sixteen upper-case
// hex digits, so that offsets line up and sort as text.
#pragma once

#include <cstdint>
#include <string>

namespace velarin {

std::string FormatOffset(int64_t Offset);
// Appends the same text to Out; writing many rows, a caller reuses one buffer.
void AppendOffset(std::string& Out, int64_t Offset);
// Reads an offset text back ("0x" and one to sixteen hex digits of either
// case); false when it is not one or passes INT64_MAX.
bool ParseOffsetText(const std::string& Text, int64_t& Offset);

}  // namespace velarin
