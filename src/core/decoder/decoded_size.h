// About how many bytes the pictures of a stream take once decoded to raw:
// the coded pictures it holds times the size of a picture of its first SPS.
#pragma once

#include <cstdint>
#include <functional>

namespace velarin {

class TReadOnlyFile;

// Bytes per pixel of a raw picture of FourCC ("BGRA" 4, "YUY2" 2).
int32_t RawBytesPerPixel(uint32_t FourCC);

// A picture is counted at each slice that begins one (first_mb_in_slice 0).
// A stream whose SPS allows fields counts each as half a picture, so the
// figure errs low rather than refuse a decode that would fit. 0 when the
// stream has no SPS; -1 when Stop, asked at each unit, ended the count.
int64_t EstimateDecodedBytes(const TReadOnlyFile& File, uint32_t FourCC, const std::function<bool()>& Stop);

}  // namespace velarin
