#include "tools/remove_nal_type.h"

#include <algorithm>
#include <exception>

#include "bitstream/start_code.h"
#include "log.h"

namespace velarin {
namespace {

// Kept units usually follow each other in the queue; writing each run of them
// at once keeps the writes few and large.
class TRunWriter {
 public:
  TRunWriter(TByteSink& Out, const uint8_t* Base) : FOut(Out), FBase(Base) {}
  bool Keep(int64_t Begin, int64_t End) {
    if (Begin != FEnd && !Flush()) return false;
    if (FBegin == FEnd) FBegin = Begin;
    FEnd = End;
    return true;
  }
  bool Flush() {
    const bool ok = FBegin == FEnd || FOut.Write(FBase + FBegin, FEnd - FBegin);
    FBegin = FEnd;
    return ok;
  }

 private:
  TByteSink& FOut;
  const uint8_t* FBase;
  int64_t FBegin = 0;
  int64_t FEnd = 0;
};

// Header and payload of a unit without its start code and trailing zero bytes.
std::vector<uint8_t> UnitContent(const uint8_t* Unit, int64_t Length, int StartCodeLength) {
  int64_t end = Length;
  while (end > StartCodeLength && Unit[end - 1] == 0) --end;
  return {Unit + StartCodeLength, Unit + end};
}

// Whether the unit at Unit (Length bytes, start code of StartCodeLength bytes
// first) goes to the output; counts down the kept units of the removed type.
// A start code with no header byte after it belongs to no type and is kept.
// Complete is false for the head of a unit too long to be held whole.
bool KeepUnit(const uint8_t* Unit, int64_t Length, int StartCodeLength, uint8_t NALUnitType, TRemoveFilterState& State,
              bool Complete) {
  if (StartCodeLength >= Length || (Unit[StartCodeLength] & 0x1F) != NALUnitType) return true;
  if (State.KeepCount > 0) {
    --State.KeepCount;
    if (!State.Kept) {
      State.Kept = true;
      if (Complete) State.KeptUnit = UnitContent(Unit, Length, StartCodeLength);
    }
    return true;
  }
  ++State.Dropped;
  if (State.Kept &&
      (!Complete || State.KeptUnit.empty() || UnitContent(Unit, Length, StartCodeLength) != State.KeptUnit))
    ++State.DroppedDiffering;
  return false;
}

bool ProcessQueue(TBuffer& Buffer, TByteSink& Out, uint8_t NALUnitType, TRemoveFilterState& State, bool EndOfStream) {
  const uint8_t* data = Buffer.GetHead();
  const int64_t length = Buffer.GetLen();
  TRunWriter writer(Out, data);
  int64_t pos = 0;

  // The tail of a long unit: everything up to the next start code is its own.
  if (State.Open != TRemoveFilterState::TOpenUnit::None) {
    const int64_t next = FindStartCode(data, length, 0);
    const int64_t end = next >= 0 ? next : EndOfStream ? length : std::max<int64_t>(length - 3, 0);
    if (State.Open == TRemoveFilterState::TOpenUnit::Keep && !writer.Keep(0, end)) return false;
    pos = end;
    if (next >= 0 || EndOfStream) State.Open = TRemoveFilterState::TOpenUnit::None;
  }

  while (State.Open == TRemoveFilterState::TOpenUnit::None && length - pos > 3) {
    const int codeLength = StartCodeLength(data + pos, length - pos);
    if (codeLength == 0) {
      // Bytes before the first start code are skipped; the last three may
      // still begin one and wait for the next read.
      const int64_t next = FindStartCode(data, length, pos);
      pos = next >= 0 ? next : length - 3;
      continue;
    }
    // The queue holds at most one read plus the held bytes, far below 2 GiB.
    const TStartCodeSearch search = FindNextStartCode(data + pos, static_cast<int32_t>(length - pos));
    if (!search.Found && !EndOfStream) {
      if (length - pos <= kRemoveFilterHeldBytes) break;
      // A long unfinished unit: decide its fate now and pass on all but the
      // last three bytes, which may begin the start code that ends it.
      const bool keep = KeepUnit(data + pos, length - pos, codeLength, NALUnitType, State, false);
      if (keep && !writer.Keep(pos, length - 3)) return false;
      State.Open = keep ? TRemoveFilterState::TOpenUnit::Keep : TRemoveFilterState::TOpenUnit::Drop;
      pos = length - 3;
      break;
    }
    const int64_t unitLength = search.Length;
    if (KeepUnit(data + pos, unitLength, codeLength, NALUnitType, State, true) && !writer.Keep(pos, pos + unitLength))
      return false;
    pos += unitLength;
  }
  if (!writer.Flush()) return false;
  Buffer.SetFirst(Buffer.First() + pos);
  Buffer.Compact();
  return true;
}

}  // namespace

bool RemoveNALTypeProcessBuffer(TBuffer& Buffer, TByteSink& Out, uint8_t NALUnitType, TRemoveFilterState& State,
                                bool EndOfStream) {
  try {
    if (ProcessQueue(Buffer, Out, NALUnitType, State, EndOfStream)) return true;
  } catch (const std::exception&) {
  }
  Log("Error in RemoveNALTypeProcessBuffer call...");
  return false;
}

}  // namespace velarin
