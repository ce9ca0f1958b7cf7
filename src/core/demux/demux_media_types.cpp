#include "demux/demux_media_types.h"

namespace velarin {
namespace {

struct TMediaType {
  int32_t First, Last;  // a range of codes sharing one name
  const char* Name;
  const char* Extension;
};

constexpr TMediaType kMediaTypes[] = {
    {2, 2, "MPEG-1 video", ".m1v"},
    {3, 3, "MPEG-2 video", ".m2v"},
    {4, 4, "MPEG-4 video", ".m4v"},
    {5, 5, "H263 video", ".263"},
    {10, 10, "AVC/H.264 video", ".264"},
    {13, 13, "HEVC/H.265 video", ".265"},
    {15, 15, "VC1 video", ".vc1"},
    {20, 20, "DV video", ".dv"},
    {25, 25, "JPEG-2000 video", ".j2k"},
    {30, 30, "VC3 video", ".vc3"},
    {127, 127, "ProRes video", ".prores"},
    {131, 132, "MPEG audio", ".mpa"},
    {140, 143, "AAC audio", ".aac"},
    {150, 150, "Dolby Digital audio", ".ac3"},
    {151, 151, "Dolby Digital Plus audio", ".ac3"},
    {160, 160, "Unknown", ".amr"},
    {165, 165, "Unknown", ".wma"},
    {170, 170, "SDDS audio", ".sdds"},
    {172, 172, "DTS audio", ".dts"},
    {201, 201, "PCM audio", ".wav"},
    {202, 202, "DVD LPCM audio", ".lpcm"},
    {203, 203, "HDMV LPCM audio", ".lpcm"},
    {210, 210, "AES 302M audio", ".wav"},
    {212, 212, "AES 382M audio", ".wav"},
    {213, 213, "AES 331M audio", ".wav"},
    {230, 230, "TWOS LPCM audio", ".lpcm"},
    {231, 231, "Qt PCM audio", ".pcm"},
    {280, 280, "DVD Subpicture", ".bin"},
};

const TMediaType* Find(int32_t Code) {
  for (const TMediaType& type : kMediaTypes)
    if (Code >= type.First && Code <= type.Last) return &type;
  return nullptr;
}

}  // namespace

std::string MediaTypeName(int32_t Code) {
  const TMediaType* type = Find(Code);
  return type ? type->Name : "Unknown";
}

std::string MediaTypeExtension(int32_t Code) {
  const TMediaType* type = Find(Code);
  return type ? type->Extension : ".bin";
}

bool MediaTypeMatches(int32_t Wanted, int32_t Code) {
  return Wanted == kWantedAvcMediaType && Code == kAvcMediaTypeCode;
}

}  // namespace velarin
