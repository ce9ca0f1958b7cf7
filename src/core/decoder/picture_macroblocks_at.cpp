#include "decoder/picture_macroblocks_at.h"

#include <vector>

#include "analysis/macroblock_walk.h"
#include "bitstream/start_code.h"
#include "document/status_text.h"

namespace velarin {
namespace {

// How far back the parameter sets are looked for, in units.
constexpr int64_t kMaxSetDistance = int64_t{1} << 20;

}  // namespace

bool ReadPictureMacroblocksAt(const TReadOnlyFile& File, const TH264MapperThread& Mapper, int64_t SliceOffset,
                              TPictureMacroblocks& Out) {
  Out.Clear();
  std::optional<int64_t> first = UnitIndexAt(Mapper, SliceOffset);
  if (!first) return false;
  TH264Map unit{};
  // Back to the picture's first slice: the one that begins at macroblock 0.
  while (*first > 0 && Mapper.MapRecord(*first, unit) && (unit.NALUnitType & 0x1F) >= 1 &&
         (unit.NALUnitType & 0x1F) <= 5 && unit.FirstMBInSlice > 0)
    --*first;
  // The nearest SPS (and subset SPS) and every PPS after it, nearest first.
  std::vector<TH264Map> sets;
  bool sps = false, pps = false;
  for (int64_t index = *first - 1; index >= 0 && *first - index <= kMaxSetDistance && !(sps && pps); --index) {
    if (!Mapper.MapRecord(index, unit)) return false;
    const int32_t type = unit.NALUnitType & 0x1F;
    if (type == 7 || type == 15) sps = true;
    const bool wanted = type == 7 || type == 15 || (type == 8 && (!sps || !pps));
    if (type == 8 && wanted) pps = true;
    if (wanted) sets.push_back(unit);
  }
  if (!sps || !pps) return false;
  const int64_t count = static_cast<int64_t>(sets.size());
  const auto records = [&](int64_t Index, TH264Map& Record) {
    if (Index < count) {
      Record = sets[static_cast<size_t>(count - 1 - Index)];
      return true;
    }
    return Mapper.MapRecord(*first + Index - count, Record);
  };
  WalkMacroblocks(File, records, count + Mapper.MapCount() - *first, [&](const TSliceMacroblocks& Slice) {
    // The walk numbers the picture 0; the next one ends it.
    if (Slice.Picture > 0) return false;
    Out.AddSlice(Slice);
    return true;
  });
  return !Out.All().empty();
}

TByteRange MacroblockBytes(const TReadOnlyFile& File, int64_t UnitOffset, int64_t FirstBit, int64_t Bits) {
  if (FirstBit < 0 || Bits <= 0) return {};
  const int64_t firstByte = FirstBit / 8, lastByte = (FirstBit + Bits - 1) / 8;
  // Every third byte at most is an emulation prevention byte.
  const int64_t want = 4 + (lastByte + 1) * 3 / 2 + 3;
  if (want > (int64_t{64} << 20)) return {};
  std::vector<uint8_t> raw(static_cast<size_t>(want));
  const int64_t read = File.ReadAt(UnitOffset, raw.data(), want);
  if (read <= 4) return {};
  const int64_t header = StartCodeLength(raw.data(), read);
  if (header == 0) return {};
  TByteRange range;
  int64_t rbsp = 0;  // index of the RBSP byte at raw position at
  int zeros = 0;
  for (int64_t at = header; at < read; ++at) {
    // 0x03 after two zero bytes is no RBSP byte.
    if (zeros >= 2 && raw[static_cast<size_t>(at)] == 3) {
      zeros = 0;
      continue;
    }
    zeros = raw[static_cast<size_t>(at)] == 0 ? zeros + 1 : 0;
    if (rbsp == firstByte) range.Offset = UnitOffset + at;
    if (rbsp == lastByte) {
      range.Length = UnitOffset + at + 1 - range.Offset;
      return range;
    }
    ++rbsp;
  }
  return {};
}

}  // namespace velarin
