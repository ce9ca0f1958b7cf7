// One open container: libavformat's context over the file, probed and with
// its stream table read. Reads end early once the abort flag is raised.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "container_family.h"

namespace zeb_demux {

struct TStreamEntry {
  int32_t ProgramID = 0;  // TS program number, else 0
  int32_t StreamID = 0;   // TS PID, PS stream id, MP4 track id, AVI/ASF stream number, Matroska track number
  int32_t MediaType = 0;  // the viewer's media-type code, 0 when it has none
  int CodecId = 0;        // libavformat's codec, to recognise the stream on a later open
};

class TContainerReader {
 public:
  explicit TContainerReader(const std::atomic<bool>& Abort) : FAbort(Abort) {}
  ~TContainerReader() { Close(); }
  TContainerReader(const TContainerReader&) = delete;
  TContainerReader& operator=(const TContainerReader&) = delete;

  // Opens FileName when it is a container of Family with at least one
  // stream. ProbeStreams reads into the file until every stream's codec is
  // known; without it only what the header declares is listed.
  bool Open(const std::string& FileName, const TContainerFamily& Family, bool ProbeStreams = true);
  void Close();

  AVFormatContext* Context() const { return FContext; }
  const std::vector<TStreamEntry>& Streams() const { return FStreams; }

 private:
  static int Interrupted(void* Self);

  const std::atomic<bool>& FAbort;
  AVFormatContext* FContext = nullptr;
  std::vector<TStreamEntry> FStreams;
};

}  // namespace zeb_demux
