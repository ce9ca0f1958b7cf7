// Format probes: is a file a container (QuickTime/MP4, MPEG-2 transport or
// program stream, AVI) or an H.264 elementary stream? Each reads a bounded
// prefix of the file and never raises; a file that cannot be opened or read
// answers false.
#pragma once

#include <cstdint>
#include <string>

namespace velarin {

class TReadOnlyFile;

bool IsQT(const TReadOnlyFile& File);
bool IsTS(const TReadOnlyFile& File);
bool IsPS(const TReadOnlyFile& File);
bool IsAVIFile(const TReadOnlyFile& File);
// Both passes: two valid start codes within 2 MiB, then an SPS and a PPS
// with plausible headers within 13 MiB.
bool IsH264VideoES(const TReadOnlyFile& File);

// The same on buffers (the bytes a probe reads from the start of the file).
struct TTSStreamType {
  int64_t SyncOffset;    // first 0x47 of the packet run
  int32_t PacketLength;  // 188, 192, 196, 204 or 212
};
bool GetTSStreamTypeEx(const uint8_t* Buffer, int64_t Size, int32_t PacketCount, TTSStreamType& Result);
bool IsPSBuffer(const uint8_t* Buffer, int64_t Size);
bool IsH264VideoESPass1(const uint8_t* Buffer, int64_t Size);
bool IsH264VideoESPass2(const uint8_t* Buffer, int64_t Size);

// What a file is, as the loader decides it: the first probe that answers.
enum class TProbeResult { Missing, Unreadable, QuickTime, TransportStream, ProgramStream, AVI, H264, Unknown };
TProbeResult ProbeFile(const std::string& FileName);
const char* ProbeResultName(TProbeResult Result);

}  // namespace velarin
