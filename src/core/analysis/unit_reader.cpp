#include "analysis/unit_reader.h"

#include <algorithm>
#include <cstring>

#include "bitstream/bit_stream4.h"
#include "bitstream/emulation_prevention.h"

namespace velarin {
namespace {

// One fetch covers the wanted bytes of the next 4 MiB of the file.
constexpr int64_t kSpanBytes = 4 << 20;
// Map records taken in at once, their wanted bytes told to the reader first.
constexpr int64_t kBatchUnits = 4096;
// Wanted ranges closer than this are read in one piece. Past it a read of
// its own is cheaper than copying the gap: on an x264 720p stream of 13 KB
// units, 4 KiB made the builder read 84 MB in one read per slice where 16 KiB
// merged nearly everything and read the whole 1 GiB again.
constexpr int64_t kGapBytes = 4 << 10;

}  // namespace

TUnitReader::TRange TUnitReader::Wanted(const TH264Map& Unit, int32_t MaxBytes) {
  return {Unit.Offset + Unit.NALByteIdx,
          std::min<int64_t>(std::max<int64_t>(Unit.NALUnitSize - Unit.NALByteIdx, 0), MaxBytes)};
}

void TUnitReader::Expect(const std::vector<TH264Map>& Units, const std::vector<int32_t>& MaxBytes) {
  FExpected.clear();
  FNextExpected = 0;
  for (size_t i = 0; i < Units.size() && i < MaxBytes.size(); ++i) {
    const TRange range = Wanted(Units[i], MaxBytes[i]);
    if (range.Count > 0) FExpected.push_back(range);
  }
}

const uint8_t* TUnitReader::Held(const TRange& Range, int64_t& Got) {
  // Reads come in file order: the search starts at the piece of the last hit.
  if (FPieceCursor >= FPieces.size() || Range.Start < FPieces[FPieceCursor].Start) FPieceCursor = 0;
  for (; FPieceCursor < FPieces.size(); ++FPieceCursor) {
    const TPiece& piece = FPieces[FPieceCursor];
    const int64_t end = piece.Start + piece.Count;
    if (Range.Start < piece.Start) break;
    if (Range.Start >= end) continue;
    // A piece cut by the end of the file holds all there is of the range.
    if (Range.Start + Range.Count > end && !piece.Short) break;
    Got = std::min(Range.Count, end - Range.Start);
    return FBuffer.data() + piece.At + (Range.Start - piece.Start);
  }
  FPieceCursor = 0;
  return nullptr;
}

void TUnitReader::ReadPiece(const TRange& Range) {
  const size_t at = FUsed;
  // The buffer only grows: resizing it for each fetch would clear it first.
  if (FBuffer.size() < at + static_cast<size_t>(Range.Count)) FBuffer.resize(at + static_cast<size_t>(Range.Count));
  const int64_t got = std::max<int64_t>(FFile.ReadAt(Range.Start, FBuffer.data() + at, Range.Count), 0);
  ++FReads;
  FUsed = at + static_cast<size_t>(got);
  FPieces.push_back({Range.Start, got, at, got < Range.Count});
}

void TUnitReader::Fetch(const TRange& Range) {
  FUsed = 0;
  FPieces.clear();
  FPieceCursor = 0;
  // The expected ranges behind this one are done with.
  while (FNextExpected < FExpected.size() && FExpected[FNextExpected].Start < Range.Start) ++FNextExpected;
  TRange piece = Range;
  for (size_t i = FNextExpected; i < FExpected.size(); ++i) {
    const TRange& next = FExpected[i];
    const int64_t nextEnd = next.Start + next.Count;
    if (nextEnd - Range.Start > kSpanBytes) break;
    if (next.Start - (piece.Start + piece.Count) > kGapBytes) {
      ReadPiece(piece);
      if (FPieces.back().Short) return;  // the file ends here
      piece = next;
    } else {
      piece.Count = std::max(piece.Start + piece.Count, nextEnd) - piece.Start;
    }
  }
  ReadPiece(piece);
}

bool TUnitReader::Read(const TH264Map& Unit, int32_t MaxBytes) {
  const TRange range = Wanted(Unit, MaxBytes);
  if (range.Count <= 0) return false;
  int64_t got = 0;
  const uint8_t* bytes = Held(range, got);
  if (bytes == nullptr) {
    Fetch(range);
    bytes = Held(range, got);
  }
  if (bytes == nullptr || got <= 0) return false;
  FRbsp.resize(static_cast<size_t>(got) + kBitStreamGuardBytes);
  FRbspSize = RemoveEmulationPreventionBytes(bytes, static_cast<int32_t>(got), FRbsp.data());
  std::memset(FRbsp.data() + FRbspSize, 0, kBitStreamGuardBytes);
  return true;
}

int64_t ReadUnits(TUnitReader& Reader, const TMapRecordReader& Records, int64_t From, int64_t Count,
                  int32_t (*ReadBytes)(uint32_t NALUnitType), const TUnitTaker& Take) {
  std::vector<TH264Map> batch;
  std::vector<int32_t> wanted;
  int64_t taken = 0;
  for (int64_t next = From; next < Count;) {
    batch.clear();
    wanted.clear();
    const int64_t end = std::min(Count, next + kBatchUnits);
    TH264Map unit;
    for (int64_t i = next; i < end && Records(i, unit); ++i) {
      batch.push_back(unit);
      wanted.push_back(ReadBytes(static_cast<uint32_t>(unit.NALUnitType)));
    }
    Reader.Expect(batch, wanted);
    for (const TH264Map& unit : batch) {
      int32_t asked = 0;
      auto read = [&](int32_t MaxBytes, const uint8_t*& Rbsp, int32_t& Size) {
        // A unit read whole the first time has no more to give.
        if (asked > 0 && unit.NALUnitSize - unit.NALByteIdx <= asked) return false;
        asked = MaxBytes;
        if (!Reader.Read(unit, MaxBytes)) return false;
        Rbsp = Reader.Data();
        Size = Reader.Size();
        return true;
      };
      ++taken;
      if (!Take(unit, read)) return taken;
    }
    if (static_cast<int64_t>(batch.size()) < end - next) break;  // the map gave no more
    next = end;
  }
  return taken;
}

}  // namespace velarin
