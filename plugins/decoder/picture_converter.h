// Converts decoded pictures to the packed formats the library hands out:
// "BGRA" (32-bit blue, green, red, alpha) or "YUY2" (packed 4:2:2), at the
// picture's cropped size, with swscale's bicubic flags.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "decoder_library/decoder_library_types.h"

struct AVFrame;
struct SwsContext;

namespace zeb {

using velarin::kFourCCBGRA;
using velarin::kFourCCYUY2;

class TPictureConverter {
 public:
  TPictureConverter() = default;
  ~TPictureConverter();
  TPictureConverter(const TPictureConverter&) = delete;
  TPictureConverter& operator=(const TPictureConverter&) = delete;

  static bool IsSupported(uint32_t FourCC) { return FourCC == kFourCCBGRA || FourCC == kFourCCYUY2; }
  // False for a FourCC other than "BGRA" or "YUY2".
  bool SetFourCC(uint32_t FourCC);
  uint32_t FourCC() const { return FFourCC; }
  // Converts Frame into Picture (resized to width * height * bytes per pixel).
  bool Convert(const AVFrame& Frame, std::vector<uint8_t>& Picture);

 private:
  uint32_t FFourCC = kFourCCBGRA;
  SwsContext* FContext = nullptr;
  std::array<int, 6> FDetails{};  // size, formats and colour details FContext was set up with
  std::vector<uint8_t> FScratch;  // padded rows, for widths swscale would overrun
};

}  // namespace zeb
