// Reads NAL units of a stream in file order for the analysis builders. The
// builder says ahead which bytes of the coming units it will want; a read that
// misses then fetches those of the next 4 MiB with it, in as few reads as
// gaps allow, and skips the bytes no one wants (the rest of long slices). Each
// unit comes back as its RBSP (emulation prevention removed) with the reader's
// guard bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "index/h264_map.h"
#include "io/read_only_file.h"
#include "stream/read_sizes.h"
#include "stream/stream_model.h"

namespace velarin {

class TUnitReader {
 public:
  explicit TUnitReader(const TReadOnlyFile& File) : FFile(File) {}
  // The bytes the next reads will want: at most MaxBytes of each unit, in
  // file order (MaxBytes 0 for a unit that will not be read). Replaces what
  // was expected before; reads outside it are served all the same.
  void Expect(const std::vector<TH264Map>& Units, const std::vector<int32_t>& MaxBytes);
  // The RBSP of Unit from its header byte on, at most MaxBytes of the unit;
  // false when the file gives fewer bytes than the header needs.
  bool Read(const TH264Map& Unit, int32_t MaxBytes);
  const uint8_t* Data() const { return FRbsp.data(); }
  int32_t Size() const { return FRbspSize; }
  // File reads made so far.
  int64_t Reads() const { return FReads; }

 private:
  struct TRange {
    int64_t Start;
    int64_t Count;
  };
  // Bytes [Start, Start + Count) of the file, at FBuffer[At]; Short when the
  // file ended before the bytes asked for.
  struct TPiece {
    int64_t Start;
    int64_t Count;
    size_t At;
    bool Short;
  };
  static TRange Wanted(const TH264Map& Unit, int32_t MaxBytes);
  // The bytes of Range held, or nullptr; Got is how many of them there are.
  const uint8_t* Held(const TRange& Range, int64_t& Got);
  void Fetch(const TRange& Range);
  void ReadPiece(const TRange& Range);

  const TReadOnlyFile& FFile;
  std::vector<TRange> FExpected;
  size_t FNextExpected = 0;
  std::vector<uint8_t> FBuffer;  // the pieces of the last fetch, one after another
  size_t FUsed = 0;
  std::vector<TPiece> FPieces;
  size_t FPieceCursor = 0;
  std::vector<uint8_t> FRbsp;
  int32_t FRbspSize = 0;
  int64_t FReads = 0;
};

using TMapRecordReader = std::function<bool(int64_t Index, TH264Map& Record)>;
// Told each unit with a read of its RBSP (see TRbspRead); false stops the walk.
using TUnitTaker = std::function<bool(const TH264Map& Unit, const TRbspRead& Read)>;

// Hands the units of map records [From, Count) to Take in file order, telling
// Reader ahead, a batch of units at a time, the bytes ReadBytes wants of each
// unit type. Stops at a record the map cannot give or when Take answers
// false; answers how many units Take was given.
int64_t ReadUnits(TUnitReader& Reader, const TMapRecordReader& Records, int64_t From, int64_t Count,
                  int32_t (*ReadBytes)(uint32_t NALUnitType), const TUnitTaker& Take);

}  // namespace velarin
