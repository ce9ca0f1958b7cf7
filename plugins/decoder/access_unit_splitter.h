// Finds where access units end in an H.264 Annex B byte stream, so that the
// engine hands the decoder whole access units and can say honestly how many
// bytes it took.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velarin {
class TStreamModel;
}

namespace zeb {

// Splits a byte stream into access units as the core's stream model places
// their boundaries: it keeps the parameter sets it has seen, so that each
// slice header is read with its sets, and the next access unit starts where
// the model says (an opening unit before the next primary picture, that
// picture's first slice, a delimiter, the unit after an end of sequence).
class TAccessUnitSplitter {
 public:
  TAccessUnitSplitter();
  ~TAccessUnitSplitter();
  // Length of the first complete access unit of Data, or 0 when the bytes end
  // before the next access unit starts, or inside a unit the decision needs
  // (more data is needed). With EndOfStream
  // the rest of the data is the last access unit. Data begins an access unit;
  // the bytes of a call that returned 0 come again in the next.
  size_t FirstAccessUnitLength(const uint8_t* Data, size_t Size, bool EndOfStream);
  // A new stream: forget the parameter sets and pictures of the last.
  void Reset();

 private:
  std::unique_ptr<velarin::TStreamModel> FModel;
  std::vector<uint8_t> FRbsp;
};

struct TUnitSpan {
  size_t Offset;  // of its start code
  size_t Length;  // up to the next start code or the end of the data
  uint8_t Type;
};

// Calls Visit for each NAL unit of an access unit, in order; bytes before
// the first start code belong to no unit.
template <typename TVisit>
void ForEachUnit(const uint8_t* Data, size_t Size, TVisit Visit);

bool IsVCL(uint8_t NALUnitType);

// The start of the next start code at or after From, or Size.
size_t NextStartCode(const uint8_t* Data, size_t Size, size_t From);

template <typename TVisit>
void ForEachUnit(const uint8_t* Data, size_t Size, TVisit Visit) {
  for (size_t at = NextStartCode(Data, Size, 0); at < Size;) {
    size_t header = at + 2;
    while (header < Size && Data[header] == 0) ++header;
    ++header;  // past the 0x01
    const size_t next = header < Size ? NextStartCode(Data, Size, header) : Size;
    if (header < Size) Visit(TUnitSpan{at, next - at, static_cast<uint8_t>(Data[header] & 0x1F)});
    at = next;
  }
}

}  // namespace zeb
