// The stream media-type codes the demultiplexer libraries report: their
// names in the stream list and the extension of an extracted file.
#pragma once

#include <cstdint>
#include <string>

namespace velarin {

constexpr int32_t kAvcMediaTypeCode = 10;
// What the viewer asks the extraction for: AVC/H.264 video, matched by code 10 only.
constexpr int32_t kWantedAvcMediaType = 1000;

std::string MediaTypeName(int32_t Code);       // "Unknown" for codes outside the table
std::string MediaTypeExtension(int32_t Code);  // ".bin" for codes outside the table
// Whether a stream of media type Code is what Wanted asks for.
bool MediaTypeMatches(int32_t Wanted, int32_t Code);

}  // namespace velarin
