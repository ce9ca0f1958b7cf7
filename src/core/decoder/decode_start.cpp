#include "decoder/decode_start.h"

#include <algorithm>

#include "bitstream/emulation_prevention.h"
#include "bitstream/start_code.h"
#include "io/read_only_file.h"

namespace velarin {
namespace {

constexpr int64_t kBlock = 1 << 20;
constexpr int32_t kHeadBytes = 512;  // enough of an SEI unit to see its payload types
constexpr int32_t kMaxParameterSetSize = 65536;
// pic_parameter_set_id goes up to 255: as many picture parameter sets may be in use at once.
constexpr size_t kMaxPictureParameterSets = 256;
// How far back a decoding start, and then its parameter sets, are looked for.
constexpr int64_t kMaxStartDistance = int64_t{512} << 20;
constexpr int64_t kMaxParameterSetDistance = int64_t{64} << 20;

struct TUnitHead {
  int64_t Offset;
  int32_t Type;
};

// The units whose start code begins within [From, To), in file order.
std::vector<TUnitHead> UnitsIn(const TReadOnlyFile& File, int64_t From, int64_t To, std::vector<uint8_t>& Buffer) {
  std::vector<TUnitHead> units;
  Buffer.resize(static_cast<size_t>(To - From + 8));
  const int64_t read = File.ReadAt(From, Buffer.data(), static_cast<int64_t>(Buffer.size()));
  if (read <= 0) return units;
  for (int64_t at = FindStartCode(Buffer.data(), read, 0); at >= 0 && From + at < To;) {
    const int length = StartCodeLength(Buffer.data() + at, read - at);
    if (at + length >= read) break;
    units.push_back({From + at, Buffer[at + length] & 0x1F});
    at = FindStartCode(Buffer.data(), read, at + length);
  }
  return units;
}

// The RBSP of the start of the unit at Offset, header byte first.
std::vector<uint8_t> UnitHead(const TReadOnlyFile& File, int64_t Offset) {
  uint8_t raw[kHeadBytes];
  const int64_t read = File.ReadAt(Offset, raw, kHeadBytes);
  const int length = read > 0 ? StartCodeLength(raw, read) : 0;
  if (length == 0) return {};
  std::vector<uint8_t> rbsp(static_cast<size_t>(read - length));
  rbsp.resize(RemoveEmulationPreventionBytes(raw + length, static_cast<int32_t>(read - length), rbsp.data()));
  return rbsp;
}

// Whether an SEI unit carries a recovery point (payload type 6) among the messages it begins with.
bool HoldsRecoveryPoint(const TReadOnlyFile& File, int64_t Offset) {
  const std::vector<uint8_t> rbsp = UnitHead(File, Offset);
  size_t at = 1;
  while (at < rbsp.size() && rbsp[at] != 0x80) {
    int64_t type = 0, size = 0;
    while (at < rbsp.size() && rbsp[at] == 0xFF) type += rbsp[at++];
    if (at >= rbsp.size()) return false;
    type += rbsp[at++];
    while (at < rbsp.size() && rbsp[at] == 0xFF) size += rbsp[at++];
    if (at >= rbsp.size()) return false;
    size += rbsp[at++];
    if (type == 6) return true;
    at += static_cast<size_t>(size);
  }
  return false;
}

bool IsFirstIDRSlice(const TReadOnlyFile& File, int64_t Offset) {
  const std::vector<uint8_t> rbsp = UnitHead(File, Offset);
  return rbsp.size() >= 2 && (rbsp[1] & 0x80) != 0;  // first_mb_in_slice is 0
}

// The bytes of the unit at Offset, up to the next start code.
std::vector<uint8_t> UnitBytes(const TReadOnlyFile& File, int64_t Offset) {
  std::vector<uint8_t> bytes(kMaxParameterSetSize);
  const int64_t read = File.ReadAt(Offset, bytes.data(), kMaxParameterSetSize);
  if (read <= 0) return {};
  bytes.resize(static_cast<size_t>(read));
  const TStartCodeSearch next = FindNextStartCode(bytes.data(), static_cast<int32_t>(read));
  bytes.resize(static_cast<size_t>(next.Length));
  return bytes;
}

}  // namespace

int64_t FindPictureSlice(const TReadOnlyFile& File, int64_t Offset, int64_t MaxDistance) {
  std::vector<uint8_t> buffer;
  const int64_t size = File.Size();
  for (int64_t from = std::max<int64_t>(Offset, 0); from < size && from - Offset < MaxDistance; from += kBlock) {
    for (const TUnitHead& unit : UnitsIn(File, from, std::min(from + kBlock, size), buffer))
      if (unit.Type >= 1 && unit.Type <= 5) return unit.Offset;
  }
  return -1;
}

bool FindDecodeStart(const TReadOnlyFile& File, int64_t Slice, int64_t Floor, TDecodeStart& Start) {
  std::vector<uint8_t> buffer;
  Start = {};
  bool found = false;
  std::vector<uint8_t> sps;
  // Every PPS between the nearest SPS and the start, nearest first: the
  // pictures may refer to several of them by their ids.
  std::vector<std::vector<uint8_t>> pps;
  const auto complete = [&] { return !sps.empty() && !pps.empty(); };
  int64_t limit = std::max({Floor, Slice - kMaxStartDistance, int64_t{0}});
  for (int64_t to = Slice + 1; to > limit && !complete();) {
    const int64_t from = std::max(limit, to - kBlock);
    const std::vector<TUnitHead> units = UnitsIn(File, from, to, buffer);
    for (auto unit = units.rbegin(); unit != units.rend() && !complete(); ++unit) {
      if (found) {
        if (unit->Type == 7 && sps.empty()) sps = UnitBytes(File, unit->Offset);
        if (unit->Type == 8 && (sps.empty() || pps.empty()) && pps.size() < kMaxPictureParameterSets)
          pps.push_back(UnitBytes(File, unit->Offset));
      } else if ((unit->Type == 5 && IsFirstIDRSlice(File, unit->Offset)) ||
                 (unit->Type == 6 && HoldsRecoveryPoint(File, unit->Offset))) {
        Start.Offset = unit->Offset;
        found = true;
        limit = std::max<int64_t>(0, unit->Offset - kMaxParameterSetDistance);
      }
    }
    to = from;
  }
  if (!found) {
    // A stream that starts without an IDR picture is decoded from its start.
    if (limit != 0 || Floor != 0) return false;
    Start.Offset = 0;
    return true;
  }
  Start.ParameterSets = sps;
  // In file order, so that of two with one id the later one stands.
  for (auto set = pps.rbegin(); set != pps.rend(); ++set)
    Start.ParameterSets.insert(Start.ParameterSets.end(), set->begin(), set->end());
  return true;
}

}  // namespace velarin
