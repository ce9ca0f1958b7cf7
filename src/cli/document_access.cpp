#include "document_access.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "bitstream/start_code.h"
#include "document/format_probes.h"
#include "document/nal_page.h"
#include "io/read_only_file.h"
#include "output_flush.h"

namespace velarin::cli {

bool CheckReadable(const std::string& File) {
  const std::string problem = DescribeUnreadable(File);
  if (problem.empty()) return true;
  if (problem == "File not found.")
    std::fprintf(stderr, "velarin-cli: %s: file not found.\n", File.c_str());
  else
    std::fprintf(stderr, "velarin-cli: %s\n", problem.c_str());
  return false;
}

void ReportNotAStream(const std::string& File) {
  const TProbeResult kind = ProbeFile(File);
  if (kind == TProbeResult::H264 || kind == TProbeResult::Unknown)
    std::fprintf(stderr,
                 "velarin-cli: %s: This is not a valid AVC/H.264 video stream. Use --force to open it anyway.\n",
                 File.c_str());
  else
    std::fprintf(stderr, "velarin-cli: %s: %s; extract its video stream first.\n", File.c_str(), ProbeResultName(kind));
}

bool OpenDocument(const TOptions& Options, TVelarinDocument& Document) {
  if (!CheckReadable(Options.File)) return false;
  if (Document.LoadFile(Options.File, Options.Force)) return true;
  ReportNotAStream(Options.File);
  return false;
}

bool WaitForIndexer(const TOptions& Options, TH264MapperThread& Mapper) {
  while (!Mapper.Finished()) {
    if (!Mapper.Running()) {
      std::fprintf(stderr, "velarin-cli: indexing stopped before the end of %s\n", Options.File.c_str());
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int64_t NoteShrinkBeforeOutput(TVelarinDocument& Document) {
  const int64_t opened = Document.FileSize();
  return Document.NoteShrink() ? opened : -1;
}

void SayShrink(const TOptions& Options, int64_t OpenedSize, const TVelarinDocument& Document) {
  FlushOutput(stdout);
  std::fprintf(stderr, "velarin-cli: %s\n", ShrinkMessage(Options.File, OpenedSize, Document.FileSize()).c_str());
}

bool ReportShrink(const TOptions& Options, TVelarinDocument& Document) {
  const int64_t opened = NoteShrinkBeforeOutput(Document);
  if (opened < 0) return false;
  SayShrink(Options, opened, Document);
  return true;
}

bool WaitForRecord(TH264MapperThread& Mapper, int64_t Index, TH264Map& Map) {
  for (;;) {
    const bool finished = Mapper.Finished();
    const bool running = Mapper.Running();
    if (Index < Mapper.MapCount()) return Mapper.MapRecord(Index, Map);
    if (finished || !running) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

int ChosenUnitOffset(const TOptions& Options, TVelarinDocument& Document, int64_t& Offset) {
  if (Options.Has("index")) {
    int64_t index = -1;
    if (!Options.Integer("index", index)) return 2;
    TH264Map map;
    ZeroMemoryH264Map(map);
    if (index < 0 || !WaitForRecord(*Document.Mapper(), index, map)) {
      std::fprintf(stderr, "velarin-cli: %s has no NAL unit %lld\n", Options.File.c_str(),
                   static_cast<long long>(index));
      return 1;
    }
    Offset = map.Offset;
    return 0;
  }
  if (!Options.Integer("offset", Offset)) return 2;
  if (Offset >= 0) Offset = Document.UnitOffsetAt(Offset);
  uint8_t head[4] = {};
  const int64_t got = Offset >= 0 ? Document.File().ReadAt(Offset, head, 4) : 0;
  if (Offset < 0 || got < 3 || StartCodeLength(head, got) == 0) {
    std::fprintf(stderr, "velarin-cli: no NAL unit starts at offset %s\n", FormatOffset(Offset).c_str());
    return 1;
  }
  return 0;
}

}  // namespace velarin::cli
