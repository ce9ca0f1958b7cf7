// A plain byte-by-byte split of an Annex B byte stream into NAL units, written
// for clarity, not speed: the independent answer that tests, fuzz targets and
// benches hold the indexer, the tools and the decoder library to. Header-only
// and free of the test framework, so the fuzz and bench builds include it too.
//
// At each position 00 00 00 01 is a four-byte start code, else 00 00 01 a
// three-byte one; a code must lie wholly in the data. A unit begins at its
// start code (the leading zero of a four-byte code included) and runs to the
// first start code two or more bytes after its beginning, or to the end of
// the data: zeros that trail a unit, beyond the one that opens a four-byte
// code, stay with it. Bytes before the first start code belong to no unit,
// and neither does a start code with no byte after it, except where the copy
// tools' rule is asked for (TClosingCode).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velarin::test {

struct TNALSpan {
  size_t Offset = 0;   // the first byte of its start code
  int CodeLength = 0;  // 3 or 4
  size_t End = 0;      // one past its last byte
  // The low five bits of the byte after its start code, -1 when the data end
  // before it. That byte can be the first of the next start code
  // (00 00 01 00 00 01): see HasHeader.
  int Type = 0;

  size_t Header() const { return Offset + static_cast<size_t>(CodeLength); }
  size_t Size() const { return End - Offset; }
  // Whether the byte after its start code is its own.
  bool HasHeader() const { return Header() < End; }
};

// The length of the start code at At, 0 when none begins there.
inline int StartCodeAt(const uint8_t* Data, size_t Size, size_t At) {
  if (At + 4 <= Size && Data[At] == 0 && Data[At + 1] == 0 && Data[At + 2] == 0 && Data[At + 3] == 1) return 4;
  if (At + 3 <= Size && Data[At] == 0 && Data[At + 1] == 0 && Data[At + 2] == 1) return 3;
  return 0;
}

// Where a unit that begins at Begin ends: the first start code two or more
// bytes after Begin, else Size.
inline size_t UnitEnd(const uint8_t* Data, size_t Size, size_t Begin) {
  size_t end = Begin + 2;
  while (end < Size && StartCodeAt(Data, Size, end) == 0) ++end;
  return end < Size ? end : Size;
}

// What a start code that closes the data with no byte after it is. The
// indexer and the decoder want a header byte; the copy tools take a unit
// wherever four bytes remain, so a closing 00 00 00 01 is a unit of theirs
// (with no type), which they copy.
enum class TClosingCode { NoUnit, FourByteCodeIsUnit };

inline std::vector<TNALSpan> SplitNALUnits(const uint8_t* Data, size_t Size,
                                           TClosingCode Closing = TClosingCode::NoUnit) {
  std::vector<TNALSpan> units;
  size_t at = 0;
  while (at < Size && StartCodeAt(Data, Size, at) == 0) ++at;
  while (at < Size) {
    const int code = StartCodeAt(Data, Size, at);
    const bool closing = at + static_cast<size_t>(code) >= Size;
    if (closing && !(Closing == TClosingCode::FourByteCodeIsUnit && code == 4)) break;
    TNALSpan unit;
    unit.Offset = at;
    unit.CodeLength = code;
    unit.End = UnitEnd(Data, Size, at);
    unit.Type = closing ? -1 : Data[unit.Header()] & 0x1F;
    units.push_back(unit);
    at = unit.End;
  }
  return units;
}

inline std::vector<TNALSpan> SplitNALUnits(const std::vector<uint8_t>& Bytes,
                                           TClosingCode Closing = TClosingCode::NoUnit) {
  return SplitNALUnits(Bytes.data(), Bytes.size(), Closing);
}

}  // namespace velarin::test
