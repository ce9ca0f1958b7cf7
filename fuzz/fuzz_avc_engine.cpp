// The decoding engine of our decoder library over damaged streams: the first
// byte picks the picture order, the FourCC and the size of the pieces the
// rest is fed in; every piece the engine leaves is offered again, as the
// decoding thread does.
#include <cstddef>
#include <cstdint>

#include "avc_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  const uint8_t mode = Data[0];
  ++Data;
  --Size;
  const auto order = (mode & 1) != 0 ? zeb::TPictureOrder::Decoding : zeb::TPictureOrder::Output;
  const uint32_t fourcc = (mode & 2) != 0 ? zeb::kFourCCYUY2 : zeb::kFourCCBGRA;
  const bool convert = (mode & 4) == 0;
  const size_t piece = size_t{64} << ((mode >> 3) & 15);
  zeb::TAvcEngine engine;
  if (!engine.Open(fourcc, order, convert)) return 0;
  size_t pictures = 0;
  engine.SetPictureSink([&](const zeb::TDecodedPicture& Picture) {
    // Touch the first and last byte, so a wrong size shows under AddressSanitizer.
    if (!Picture.Bytes.empty()) pictures += Picture.Bytes.front() + Picture.Bytes.back();
  });
  size_t at = 0;
  while (at < Size) {
    const size_t count = Size - at < piece ? Size - at : piece;
    const bool last = at + count == Size;
    size_t consumed = 0;
    bool picture = false;
    engine.Feed(Data + at, count, last, consumed, picture);
    if (consumed == 0 && !last) {
      // The decoding thread reads a larger piece when nothing was taken: so does this.
      const size_t larger = Size - at;
      engine.Feed(Data + at, larger, true, consumed, picture);
      break;
    }
    if (consumed == 0) break;
    at += consumed;
  }
  return pictures == SIZE_MAX ? 1 : 0;
}
