#include "document/format_probes.h"

#include <vector>

#include "bitstream/start_code.h"
#include "io/read_only_file.h"
#include "log.h"

namespace velarin {
namespace {

constexpr int64_t kTSProbeBytes = 3072;
constexpr int64_t kPSProbeBytes = 2048;
constexpr int64_t kESFirstProbeBytes = 65536;
constexpr int64_t kESPass1Bytes = 2097152;
constexpr int64_t kESPass2Bytes = 0xD00000;
constexpr int kMaxTopLevelBoxes = 31;

std::vector<uint8_t> ReadPrefix(const TReadOnlyFile& File, int64_t Count) {
  std::vector<uint8_t> bytes(static_cast<size_t>(Count));
  const int64_t got = File.ReadAt(0, bytes.data(), Count);
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return bytes;
}

uint64_t BigEndian(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

enum class TVerdict { No, Yes, Undecided };

// A verdict taken on a prefix of the file stands only where the prefix holds
// the deciding unit's start code and the header bytes a visit looks at.
constexpr int64_t kUnitHeadBytes = 8;

// Walks the start codes of Buffer as the probes do (00 00 00 01 tested first,
// scanning on after each start code) while at least five bytes remain, handing
// each NAL header to Visit(header, bytes from the header to the end). Visit
// answers 1 (probe true), 0 (probe false) or -1 (go on). Complete says Buffer
// holds all the bytes the probe looks at; otherwise a walk that reaches its
// end, or a unit too near it, is undecided.
template <class Visit>
TVerdict WalkHeaders(const uint8_t* Buffer, int64_t Size, bool Complete, Visit&& visit) {
  const TVerdict ranOut = Complete ? TVerdict::No : TVerdict::Undecided;
  int64_t p = 0;
  while (Size - p >= 5) {
    const int64_t at = FindStartCode(Buffer, Size, p);
    if (at < 0 || Size - at < 5) return ranOut;
    if (!Complete && Size - at < kUnitHeadBytes) return TVerdict::Undecided;
    const int length = StartCodeLength(Buffer + at, Size - at);
    if (const int verdict = visit(Buffer + at + length, Size - at - length); verdict >= 0)
      return verdict == 1 ? TVerdict::Yes : TVerdict::No;
    p = at + length;
  }
  return ranOut;
}

TVerdict Pass1Verdict(const uint8_t* Buffer, int64_t Size, bool Complete) {
  int counted = 0;
  return WalkHeaders(Buffer, Size, Complete, [&](const uint8_t* header, int64_t) {
    if (header[0] & 0x80) return 0;
    return ++counted == 2 ? 1 : -1;
  });
}

TVerdict Pass2Verdict(const uint8_t* Buffer, int64_t Size, bool Complete) {
  bool sps = false, pps = false;
  return WalkHeaders(Buffer, Size, Complete, [&](const uint8_t* header, int64_t left) {
    if (header[0] & 0x80) return 0;
    const int type = header[0] & 0x1F;
    const int refIdc = (header[0] >> 5) & 3;
    if ((type >= 16 && type <= 18) || (type >= 21 && type <= 23)) return -1;
    if ((type == 5 || type == 7 || type == 13 || type == 15) && refIdc == 0) return 0;
    if ((type == 6 || (type >= 9 && type <= 12)) && refIdc != 0) return 0;
    if (type == 7) {
      // The constraint-flags byte: its two reserved low bits are zero in every SPS.
      if (left < 3 || (header[2] & 0x03) != 0) return 0;
      sps = true;
    }
    if (type == 8) pps = true;
    return sps && pps ? 1 : -1;
  });
}

}  // namespace

bool IsQT(const TReadOnlyFile& File) {
  try {
    const int64_t size = File.Size();
    int64_t position = 0;
    for (int box = 0; box < kMaxTopLevelBoxes; ++box) {
      uint8_t header[16];
      if (File.ReadAt(position, header, 8) != 8) return false;
      uint64_t boxSize = BigEndian(header, 4);
      const bool isMovie = std::string_view(reinterpret_cast<char*>(header + 4), 4) == "moov" ||
                           std::string_view(reinterpret_cast<char*>(header + 4), 4) == "mdat";
      if (isMovie) return true;
      int64_t headerSize = 8;
      if (boxSize == 1) {
        if (File.ReadAt(position + 8, header + 8, 8) != 8) return false;
        boxSize = BigEndian(header + 8, 8);
        headerSize = 16;
      }
      // A box never ends before its own header; a size that does (0 means "to
      // the end of the file") cannot lead to a next box.
      if (boxSize < static_cast<uint64_t>(headerSize) || boxSize > static_cast<uint64_t>(size)) return false;
      position += static_cast<int64_t>(boxSize);
      if (position > size) return false;
    }
    return false;
  } catch (...) {
    Log("Error in TForm1.IsQT call...");
    return false;
  }
}

bool GetTSStreamTypeEx(const uint8_t* Buffer, int64_t Size, int32_t PacketCount, TTSStreamType& Result) {
  static constexpr int32_t kLengths[] = {188, 192, 196, 204, 212};
  for (int64_t i = 0; i < Size; ++i) {
    if (Buffer[i] != 0x47) continue;
    for (const int32_t length : kLengths) {
      if (Size - i <= static_cast<int64_t>(PacketCount) * length) return false;
      bool all = true;
      for (int32_t k = 0; k < PacketCount && all; ++k) all = Buffer[i + static_cast<int64_t>(k) * length] == 0x47;
      if (all) {
        Result = {i, length};
        return true;
      }
    }
  }
  return false;
}

bool IsTS(const TReadOnlyFile& File) {
  try {
    const auto bytes = ReadPrefix(File, kTSProbeBytes);
    TTSStreamType type{};
    return GetTSStreamTypeEx(bytes.data(), static_cast<int64_t>(bytes.size()), 10, type);
  } catch (...) {
    Log("Error in TForm1.IsTS call...");
    return false;
  }
}

bool IsPSBuffer(const uint8_t* b, int64_t Size) {
  for (int64_t i = 0; i + 14 <= Size; ++i) {
    const uint8_t* p = b + i;
    if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA) continue;
    if ((p[4] & 0xC0) == 0x40 && (p[4] & 0x04) && (p[6] & 0x04) && (p[8] & 0x04) && (p[9] & 0x01) &&
        (p[12] & 0x03) == 0x03 && (p[13] & 0xF8) == 0xF8)
      return true;
  }
  return false;
}

bool IsPS(const TReadOnlyFile& File) {
  try {
    const auto bytes = ReadPrefix(File, kPSProbeBytes);
    return IsPSBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  } catch (...) {
    Log("Error in TForm1.IsPS call...");
    return false;
  }
}

bool IsAVIFile(const TReadOnlyFile& File) {
  uint8_t header[12];
  if (File.ReadAt(0, header, 12) != 12) return false;
  return std::string_view(reinterpret_cast<char*>(header), 4) == "RIFF" &&
         std::string_view(reinterpret_cast<char*>(header + 8), 4) == "AVI ";
}

bool IsH264VideoESPass1(const uint8_t* Buffer, int64_t Size) {
  return Pass1Verdict(Buffer, Size, true) == TVerdict::Yes;
}

bool IsH264VideoESPass2(const uint8_t* Buffer, int64_t Size) {
  return Pass2Verdict(Buffer, Size, true) == TVerdict::Yes;
}

bool IsH264VideoES(const TReadOnlyFile& File) {
  try {
    // A stream's first units settle both passes, so the file is read in
    // growing prefixes, each pass on the bytes of its own bound, until both
    // have decided: an ordinary stream costs one 64 KiB read, not 13 MiB.
    std::vector<uint8_t> bytes;
    int64_t got = 0;
    for (int64_t want = kESFirstProbeBytes;; want = std::min(want * 8, kESPass2Bytes)) {
      bytes.resize(static_cast<size_t>(want));
      const int64_t read = File.ReadAt(got, bytes.data() + got, want - got);
      if (read > 0) got += read;
      // A short read is the end of the file: every pass then has its bytes.
      const bool whole = got < want;
      const TVerdict first = Pass1Verdict(bytes.data(), std::min(got, kESPass1Bytes), whole || got >= kESPass1Bytes);
      if (first == TVerdict::No) return false;
      if (first == TVerdict::Yes) {
        const TVerdict second = Pass2Verdict(bytes.data(), got, whole || got >= kESPass2Bytes);
        if (second != TVerdict::Undecided) return second == TVerdict::Yes;
      }
    }
  } catch (...) {
    Log("Error in TForm1.IsH264VideoES call...");
    return false;
  }
}

TProbeResult ProbeFile(const std::string& FileName) {
  TReadOnlyFile file;
  if (!file.Open(FileName))
    return DescribeUnreadable(FileName) == "File not found." ? TProbeResult::Missing : TProbeResult::Unreadable;
  if (IsQT(file)) return TProbeResult::QuickTime;
  if (IsTS(file)) return TProbeResult::TransportStream;
  if (IsPS(file)) return TProbeResult::ProgramStream;
  if (IsAVIFile(file)) return TProbeResult::AVI;
  if (IsH264VideoES(file)) return TProbeResult::H264;
  return TProbeResult::Unknown;
}

const char* ProbeResultName(TProbeResult Result) {
  switch (Result) {
    case TProbeResult::Missing:
      return "missing";
    case TProbeResult::Unreadable:
      return "unreadable";
    case TProbeResult::QuickTime:
      return "QuickTime/MP4 container";
    case TProbeResult::TransportStream:
      return "MPEG-2 transport stream";
    case TProbeResult::ProgramStream:
      return "MPEG-2 program stream";
    case TProbeResult::AVI:
      return "AVI container";
    case TProbeResult::H264:
      return "H.264 elementary stream";
    case TProbeResult::Unknown:
      return "not an H.264 elementary stream";
  }
  return "";
}

}  // namespace velarin
