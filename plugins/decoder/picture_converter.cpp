#include "picture_converter.h"

#include <array>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace zeb {

TPictureConverter::~TPictureConverter() { sws_freeContext(FContext); }

bool TPictureConverter::SetFourCC(uint32_t FourCC) {
  if (!IsSupported(FourCC)) return false;
  FFourCC = FourCC;
  return true;
}

bool TPictureConverter::Convert(const AVFrame& Frame, std::vector<uint8_t>& Picture) {
  if (Frame.width <= 0 || Frame.height <= 0) return false;
  const AVPixelFormat target = FFourCC == kFourCCYUY2 ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_BGRA;
  const auto source = static_cast<AVPixelFormat>(Frame.format);
  // The same flags as ffmpeg's own format conversion, so pictures match it byte for byte.
  SwsContext* context = sws_getCachedContext(FContext, Frame.width, Frame.height, source, Frame.width, Frame.height,
                                             target, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (context == nullptr) return false;
  // The colour details are set when they change only: setting them rebuilds swscale's tables.
  const int sourceFull = Frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
  const std::array<int, 6> details = {Frame.width, Frame.height, source, target, Frame.colorspace, sourceFull};
  FContext = context;
  if (details != FDetails) {
    FDetails = details;
    int* inverse = nullptr;
    int* table = nullptr;
    int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(FContext, &inverse, &sourceRange, &table, &targetRange, &brightness, &contrast,
                                 &saturation) >= 0)
      sws_setColorspaceDetails(FContext, sws_getCoefficients(Frame.colorspace), sourceFull, table, targetRange,
                               brightness, contrast, saturation);
  }
  // swscale writes whole vector blocks, past a row's end on odd widths: it
  // converts into rows padded to 64 bytes with a spare row, and the rows are
  // packed together afterwards when the padding was needed.
  const size_t bytesPerPixel = FFourCC == kFourCCYUY2 ? 2 : 4;
  const size_t row = static_cast<size_t>(Frame.width) * bytesPerPixel;
  const size_t stride = (row + 63) & ~static_cast<size_t>(63);
  const size_t rows = static_cast<size_t>(Frame.height);
  std::vector<uint8_t>& into = stride == row ? Picture : FScratch;
  into.resize(stride * (rows + 1));
  uint8_t* planes[4] = {into.data(), nullptr, nullptr, nullptr};
  int strides[4] = {static_cast<int>(stride), 0, 0, 0};
  if (sws_scale(FContext, Frame.data, Frame.linesize, 0, Frame.height, planes, strides) != Frame.height) return false;
  Picture.resize(row * rows);
  if (stride != row)
    for (size_t y = 0; y < rows; ++y) std::memcpy(Picture.data() + y * row, FScratch.data() + y * stride, row);
  return true;
}

}  // namespace zeb
