#include "decoder/picture_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "tools/output_file.h"

namespace velarin {
namespace {

void Put16(std::vector<uint8_t>& Out, uint32_t Value) {
  Out.push_back(static_cast<uint8_t>(Value));
  Out.push_back(static_cast<uint8_t>(Value >> 8));
}
void Put32(std::vector<uint8_t>& Out, uint32_t Value) {
  Put16(Out, Value & 0xFFFF);
  Put16(Out, Value >> 16);
}
void Put32BigEndian(std::vector<uint8_t>& Out, uint32_t Value) {
  for (int shift = 24; shift >= 0; shift -= 8) Out.push_back(static_cast<uint8_t>(Value >> shift));
}

bool Valid(const TPreviewPicture& Picture) {
  return Picture.Width > 0 && Picture.Height > 0 &&
         Picture.Bytes.size() == static_cast<size_t>(Picture.Width) * static_cast<size_t>(Picture.Height) * 4;
}

uint32_t Crc32(const uint8_t* Data, size_t Size, uint32_t Crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  Crc = ~Crc;
  for (size_t i = 0; i < Size; ++i) Crc = table[(Crc ^ Data[i]) & 0xFF] ^ (Crc >> 8);
  return ~Crc;
}

void PutChunk(std::vector<uint8_t>& Out, const char* Type, const std::vector<uint8_t>& Data) {
  Put32BigEndian(Out, static_cast<uint32_t>(Data.size()));
  const size_t start = Out.size();
  Out.insert(Out.end(), Type, Type + 4);
  Out.insert(Out.end(), Data.begin(), Data.end());
  Put32BigEndian(Out, Crc32(Out.data() + start, Out.size() - start));
}

}  // namespace

bool WriteBitmap(const TPreviewPicture& Picture, TByteSink& Output) {
  if (!Valid(Picture)) return false;
  const uint32_t pixels = static_cast<uint32_t>(Picture.Bytes.size());
  std::vector<uint8_t> header;
  header.push_back('B');
  header.push_back('M');
  Put32(header, 54 + pixels);
  Put32(header, 0);
  Put32(header, 54);
  Put32(header, 40);
  Put32(header, static_cast<uint32_t>(Picture.Width));
  Put32(header, static_cast<uint32_t>(Picture.Height));
  Put16(header, 1);
  Put16(header, 32);
  Put32(header, 0);  // BI_RGB
  Put32(header, pixels);
  Put32(header, 2835);  // 72 dots per inch
  Put32(header, 2835);
  Put32(header, 0);
  Put32(header, 0);
  if (!Output.Write(header.data(), static_cast<int64_t>(header.size()))) return false;
  const int64_t row = static_cast<int64_t>(Picture.Width) * 4;
  for (int64_t y = Picture.Height - 1; y >= 0; --y)
    if (!Output.Write(Picture.Bytes.data() + y * row, row)) return false;
  return true;
}

bool WritePNG(const TPreviewPicture& Picture, TByteSink& Output) {
  if (!Valid(Picture)) return false;
  // The filtered image: each row a filter byte 0, then RGBA pixels.
  const size_t row = static_cast<size_t>(Picture.Width) * 4;
  std::vector<uint8_t> raw;
  raw.reserve((row + 1) * static_cast<size_t>(Picture.Height));
  for (int32_t y = 0; y < Picture.Height; ++y) {
    raw.push_back(0);
    const uint8_t* p = Picture.Bytes.data() + y * row;
    for (int32_t x = 0; x < Picture.Width; ++x, p += 4) raw.insert(raw.end(), {p[2], p[1], p[0], 0xFF});
  }
  // zlib stream of stored blocks, with its Adler-32.
  std::vector<uint8_t> zlib = {0x78, 0x01};
  for (size_t at = 0; at < raw.size() || at == 0;) {
    const size_t count = std::min<size_t>(65535, raw.size() - at);
    zlib.push_back(at + count == raw.size() ? 1 : 0);
    Put16(zlib, static_cast<uint32_t>(count));
    Put16(zlib, static_cast<uint32_t>(~count & 0xFFFF));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                raw.begin() + static_cast<std::ptrdiff_t>(at + count));
    at += count;
    if (count == 0) break;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Put32BigEndian(zlib, (b << 16) | a);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Put32BigEndian(ihdr, static_cast<uint32_t>(Picture.Width));
  Put32BigEndian(ihdr, static_cast<uint32_t>(Picture.Height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  PutChunk(png, "IHDR", ihdr);
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", {});
  return Output.Write(png.data(), static_cast<int64_t>(png.size()));
}

}  // namespace velarin
