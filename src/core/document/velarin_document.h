// The open document: the stream file, its own read handle, the background
// indexer, the NAL list page and the first parameter sets seen. Everything a
// window or the command line does with a stream goes through here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/nal_page.h"
#include "io/read_only_file.h"

namespace velarin {

class TH264MapperThread;

class TVelarinDocument {
 public:
  TVelarinDocument();
  ~TVelarinDocument();
  TVelarinDocument(const TVelarinDocument&) = delete;
  TVelarinDocument& operator=(const TVelarinDocument&) = delete;

  // Opens FileName as the document. Unless UnsecureLoad, the file must be an
  // H.264 elementary stream (no container, both stream passes true); a file
  // that is refused leaves the open document as it was.
  bool LoadFile(const std::string& FileName, bool UnsecureLoad);
  // Whether FileName passes the format tests of a secure load.
  static bool IsAcceptedStream(const std::string& FileName);
  bool UnloadFile();
  bool IsOpen() const { return !FFileName.empty(); }
  const std::string& FileName() const { return FFileName; }
  // The size when the document was opened: the indexer covers that much.
  int64_t FileSize() const;
  const TReadOnlyFile& File() const { return FFileStream; }
  TH264MapperThread* Mapper() const { return FH264MapThread.get(); }
  // Changes whenever a document is opened or closed, so caches of a document
  // can tell that it is gone.
  uint64_t Generation() const { return FGeneration; }

  // The unit an offset stands for: a position inside a start code names the
  // unit that start code begins; any other position names itself.
  int64_t UnitOffsetAt(int64_t Position) const;

  // Refills the page from Position with at most RowsCount rows.
  void RefreshPosition(int64_t Position, int32_t RowsCount);
  const TNALPage& Page() const { return FNALPacks; }
  const TFirstParameterSets& FirstParameterSets() const { return FFirstSets; }

  bool SearchNextPackPositionFromPos(int64_t& Offset, bool IncludeStart, int64_t Position);
  bool SearchPreviousPackPositionFromPos(int64_t& Offset, bool IncludeEnd, int64_t Position);
  bool SearchBackPackPositionFromPos(int64_t& Offset, int32_t Count, bool IncludeEnd, int64_t Position);

  // Whether the map can answer a query at Position (the indexer has been there).
  bool MapCovers(int64_t Position) const;
  // Once the indexer found the file ending before the size it had at open
  // (it shrank), the document covers only what is left: FileSize drops to
  // that, and the answer is true once, at that moment.
  bool NoteShrink();

 private:
  // End of the unit at Offset whose bytes up to From hold no start code;
  // the last measure is kept, as pages around a long unit ask again.
  int64_t MeasuredEnd(int64_t Offset, int64_t From);
  struct TMeasuredUnit {
    uint64_t Generation = 0;
    int64_t Offset = -1;
    int64_t End = 0;
  } FMeasured;

  std::string FFileName;
  TReadOnlyFile FFileStream;
  std::unique_ptr<TH264MapperThread> FH264MapThread;
  std::unique_ptr<uint8_t[]> FBuff;  // page scan window plus guard bytes
  TNALPage FNALPacks;
  TFirstParameterSets FFirstSets;
  uint64_t FGeneration = 0;
  int64_t FFileSize = 0;
};

// What the user is told when a file shrank while it was read: the fact, and
// (ShrinkMessage) that only what is left is shown.
std::string ShrinkFact(const std::string& FileName, int64_t OpenedSize, int64_t SizeLeft);
std::string ShrinkMessage(const std::string& FileName, int64_t OpenedSize, int64_t SizeLeft);

}  // namespace velarin
