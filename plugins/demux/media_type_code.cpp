#include "media_type_code.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace zeb_demux {
namespace {

struct TCodecCode {
  AVCodecID Codec;
  int32_t Code;
};

// Several codecs share a code where the viewer names them alike (MPEG audio
// layers, the WMA versions). QuickTime's "twos" is big-endian 8/16-bit PCM,
// its other big-endian PCM kinds count as Qt PCM; every other PCM is plain PCM.
constexpr TCodecCode kCodes[] = {
    {AV_CODEC_ID_MPEG1VIDEO, 2},
    {AV_CODEC_ID_MPEG2VIDEO, 3},
    {AV_CODEC_ID_MPEG4, 4},
    {AV_CODEC_ID_H263, 5},
    {AV_CODEC_ID_H264, kAvcMediaType},
    {AV_CODEC_ID_HEVC, 13},
    {AV_CODEC_ID_VC1, 15},
    {AV_CODEC_ID_DVVIDEO, 20},
    {AV_CODEC_ID_JPEG2000, 25},
    {AV_CODEC_ID_DNXHD, 30},
    {AV_CODEC_ID_PRORES, 127},
    {AV_CODEC_ID_MP1, 131},
    {AV_CODEC_ID_MP2, 131},
    {AV_CODEC_ID_MP3, 132},
    {AV_CODEC_ID_AAC, 140},
    {AV_CODEC_ID_AAC_LATM, 141},
    {AV_CODEC_ID_AC3, 150},
    {AV_CODEC_ID_EAC3, 151},
    {AV_CODEC_ID_AMR_NB, 160},
    {AV_CODEC_ID_AMR_WB, 160},
    {AV_CODEC_ID_WMAV1, 165},
    {AV_CODEC_ID_WMAV2, 165},
    {AV_CODEC_ID_WMAPRO, 165},
    {AV_CODEC_ID_WMALOSSLESS, 165},
    {AV_CODEC_ID_DTS, 172},
    {AV_CODEC_ID_PCM_S16LE, 201},
    {AV_CODEC_ID_PCM_U8, 201},
    {AV_CODEC_ID_PCM_S24LE, 201},
    {AV_CODEC_ID_PCM_S32LE, 201},
    {AV_CODEC_ID_PCM_F32LE, 201},
    {AV_CODEC_ID_PCM_F64LE, 201},
    {AV_CODEC_ID_PCM_ALAW, 201},
    {AV_CODEC_ID_PCM_MULAW, 201},
    {AV_CODEC_ID_PCM_DVD, 202},
    {AV_CODEC_ID_PCM_BLURAY, 203},
    {AV_CODEC_ID_S302M, 210},
    {AV_CODEC_ID_PCM_S16BE, 230},
    {AV_CODEC_ID_PCM_S8, 230},
    {AV_CODEC_ID_PCM_S24BE, 231},
    {AV_CODEC_ID_PCM_S32BE, 231},
    {AV_CODEC_ID_PCM_F32BE, 231},
    {AV_CODEC_ID_PCM_F64BE, 231},
    {AV_CODEC_ID_DVD_SUBTITLE, 280},
};

}  // namespace

int32_t MediaTypeCode(int CodecId) {
  for (const TCodecCode& entry : kCodes)
    if (entry.Codec == CodecId) return entry.Code;
  return 0;
}

}  // namespace zeb_demux
