#include "document/velarin_document.h"

#include <algorithm>
#include <string>

#include "bitstream/bit_stream4.h"
#include "document/format_probes.h"
#include "document/unit_bounds.h"
#include "index/h264_mapper_thread.h"
#include "log.h"

namespace velarin {

TVelarinDocument::TVelarinDocument() = default;

TVelarinDocument::~TVelarinDocument() { UnloadFile(); }

int64_t TVelarinDocument::FileSize() const { return FFileStream.IsOpen() ? FFileSize : 0; }

bool TVelarinDocument::IsAcceptedStream(const std::string& FileName) {
  TReadOnlyFile file;
  if (!file.Open(FileName)) return false;
  const bool container = IsQT(file) || IsTS(file) || IsPS(file) || IsAVIFile(file);
  return !container && IsH264VideoES(file);
}

bool TVelarinDocument::LoadFile(const std::string& FileName, bool UnsecureLoad) {
  try {
    // FileName may be this document's own (a reload), which unloading clears.
    const std::string name = FileName;
    if (!UnsecureLoad && !IsAcceptedStream(name)) return false;
    UnloadFile();
    ++FGeneration;
    if (!FFileStream.Open(name)) return false;
    FFileName = name;
    FFileSize = FFileStream.Size();
    FH264MapThread = std::make_unique<TH264MapperThread>();
    if (!FH264MapThread->SetH264MapperFile(name, 0, 0)) Log("Error in TForm1.LoadFile - cannot start the indexer.");
    return true;
  } catch (...) {
    Log("Error in TForm1.LoadFile call...");
    FH264MapThread.reset();
    return false;
  }
}

bool TVelarinDocument::UnloadFile() {
  try {
    ++FGeneration;
    FFirstSets = TFirstParameterSets{};
    FFileName.clear();
    FH264MapThread.reset();  // stops and joins the indexer before its file goes
    FFileStream.Close();
    FNALPacks.Count = 0;
    return true;
  } catch (...) {
    Log("Error in TForm1.UnloadFile call...");
    return false;
  }
}

int64_t TVelarinDocument::UnitOffsetAt(int64_t Position) const {
  return IsOpen() ? velarin::UnitOffsetAt(FFileStream, Position) : Position;
}

void TVelarinDocument::RefreshPosition(int64_t Position, int32_t RowsCount) {
  try {
    FNALPacks.Count = 0;
    if (!IsOpen() || Position < 0) return;
    Position = UnitOffsetAt(Position);
    // The document is the file as it was opened: bytes it gained since are
    // not listed, so the page agrees with the indexer's map.
    const int64_t want = std::min(kPageReadBytes, FileSize() - Position);
    if (want <= 0) return;
    // Taken at the first page: the command line's listings never page. Only
    // the bytes read and the guard after them are ever looked at.
    if (!FBuff) FBuff.reset(new uint8_t[kPageReadBytes + kBitStreamGuardBytes]);
    const int64_t got = FFileStream.ReadAt(Position, FBuff.get(), want);
    if (got <= 0) return;
    std::fill_n(FBuff.get() + got, kBitStreamGuardBytes, uint8_t{0});
    FillNALPage(FBuff.get(), got, Position, RowsCount, FNALPacks, FFirstSets);
    // The window ends a row only where the read ended; a unit running past
    // it is measured to its true end.
    if (FNALPacks.Count > 0 && got == kPageReadBytes) {
      TNALPack& last = FNALPacks.Packs[FNALPacks.Count - 1];
      if (last.Offset + last.Length == Position + got)
        last.Length = MeasuredEnd(last.Offset, Position + got - 3) - last.Offset;
    }
  } catch (...) {
    Log("Error in TForm1.RefreshPosition call...");
  }
}

int64_t TVelarinDocument::MeasuredEnd(int64_t Offset, int64_t From) {
  if (FMeasured.Generation == FGeneration && FMeasured.Offset == Offset) return std::min(FMeasured.End, FileSize());
  const int64_t end = std::min(NextStartCodeFrom(FFileStream, From), FileSize());
  if (end < From) return From + 3;
  FMeasured = {FGeneration, Offset, end};
  return end;
}

bool TVelarinDocument::MapCovers(int64_t Position) const {
  return FH264MapThread && (FH264MapThread->Finished() || Position < FH264MapThread->LastMappedOffset());
}

bool TVelarinDocument::NoteShrink() {
  if (!IsOpen() || !FH264MapThread) return false;
  // The indexer sees a cut that it reads across; one made after it finished
  // (while a command still reads the units) shows only in the size now.
  const int64_t shrunk = FH264MapThread->ShrunkTo();
  const int64_t now = FFileStream.Size();
  if ((shrunk < 0 || shrunk >= FFileSize) && (now < 0 || now >= FFileSize)) return false;
  // The indexer may have read ahead of the cut before it was made, and the
  // map ends where its reads did.
  FFileSize = std::min(shrunk >= 0 ? shrunk : FFileSize, SizeLeftAfterShrink(FFileStream, shrunk));
  return true;
}

std::string ShrinkFact(const std::string& FileName, int64_t OpenedSize, int64_t SizeLeft) {
  return "The file has shrunk while it was being read: " + FileName + " had " + std::to_string(OpenedSize) +
         " bytes when it was opened, " + std::to_string(SizeLeft) + " are left.";
}

std::string ShrinkMessage(const std::string& FileName, int64_t OpenedSize, int64_t SizeLeft) {
  return ShrinkFact(FileName, OpenedSize, SizeLeft) + " Only what is left is shown.";
}

bool TVelarinDocument::SearchNextPackPositionFromPos(int64_t& Offset, bool IncludeStart, int64_t Position) {
  try {
    if (!IsOpen() || !FH264MapThread || Position >= FileSize()) return false;
    Position = UnitOffsetAt(Position);
    TH264Map map;
    const bool found = MapCovers(Position) ? FH264MapThread->GetH264NextMapRecord(Position, map, IncludeStart, -1)
                                           : FH264MapThread->FindH264NextNALUnit(Position, map, IncludeStart, -1);
    if (found) Offset = map.Offset;
    return found;
  } catch (...) {
    Log("Error in TForm1.SearchNextPackPositionFromPos call...");
    return false;
  }
}

bool TVelarinDocument::SearchPreviousPackPositionFromPos(int64_t& Offset, bool IncludeEnd, int64_t Position) {
  try {
    if (!IsOpen() || !FH264MapThread || Position > FileSize()) return false;
    Position = UnitOffsetAt(Position);
    TH264Map map;
    const bool found = MapCovers(Position) ? FH264MapThread->GetH264PrevMapRecord(Position, map, IncludeEnd, -1)
                                           : FH264MapThread->FindH264PrevNALUnit(Position, map, IncludeEnd, -1);
    if (found) Offset = map.Offset;
    return found;
  } catch (...) {
    Log("Error in TForm1.SearchPreviousPackPositionFromPos call...");
    return false;
  }
}

bool TVelarinDocument::SearchBackPackPositionFromPos(int64_t& Offset, int32_t Count, bool IncludeEnd,
                                                     int64_t Position) {
  try {
    if (!IsOpen() || !FH264MapThread || Position > FileSize() || Count <= 0) return false;
    Position = UnitOffsetAt(Position);
    if (MapCovers(Position)) {
      TH264Map map;
      ZeroMemoryH264Map(map);
      int64_t from = Position;
      for (int32_t step = 0; step < Count; ++step) {
        if (!FH264MapThread->GetH264PrevMapRecord(from, map, IncludeEnd && step == 0, -1)) {
          ZeroMemoryH264Map(map);
          break;
        }
        from = map.Offset;
      }
      Offset = map.Offset;
      return true;
    }
    std::vector<TH264Map> units;
    if (!FH264MapThread->FindH264PrevSeveralNALUnits(Position, units, Count, IncludeEnd) || units.empty()) return false;
    Offset = units.back().Offset;
    return true;
  } catch (...) {
    Log("Error in TForm1.SearchBackPackPositionFromPos call...");
    return false;
  }
}

}  // namespace velarin
