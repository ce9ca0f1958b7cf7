#include "demux_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "demux/demux_extraction.h"
#include "demux/demux_media_types.h"
#include "demux/demux_stream_list.h"
#include "io/dynamic_library.h"
#include "io/read_only_file.h"
#include "log.h"
#include "output_target.h"
#include "signal_guard.h"
#include "io/output_file.h"

namespace velarin::cli {
namespace {

// An extraction that stopped before the stream's end: OUT holds what came before.
constexpr int kIncompleteStatus = 3;

int ListStreams(const std::vector<TDemuxStreamInfo>& Streams, TFormat Format) {
  TTableWriter table(stdout, Format, {"index", "program", "stream", "code", "media type"}, {6, 8, 8, 6, 0});
  for (size_t i = 0; i < Streams.size(); ++i)
    table.Row({std::to_string(i), std::to_string(Streams[i].ProgramID), std::to_string(Streams[i].StreamID),
               std::to_string(Streams[i].MediaType), MediaTypeName(Streams[i].MediaType)});
  return 0;
}

int64_t FileSizeNow(const std::string& File) {
  struct stat info {};
  return ::stat(File.c_str(), &info) == 0 ? info.st_size : 0;
}

int ExtractStream(TZebDemuxEx& Demux, const TOptions& Options, int64_t Index) {
  const std::string& target = Options.Output;
  // The stream goes to a temporary file that takes the output's name only
  // once the extraction is over; an interrupted or failed one leaves nothing.
  TOutputFile out;
  if (!CreateOutput(Options.File, target, out)) return 1;
  const int64_t opened = FileSizeNow(Options.File);
  int64_t sizeNow = opened;
  TExtractionResult result;
  {
    TSignalGuard signals;
    // libavformat takes a file that shrinks under it for one that ends there.
    result = ExtractDemuxStream(Demux, static_cast<int32_t>(Index), out, [&](int64_t) {
      sizeNow = FileSizeNow(Options.File);
      return !TSignalGuard::Raised() && sizeNow >= opened;
    });
    if (TSignalGuard::Raised()) {
      out.Discard();
      std::fprintf(stderr, "velarin-cli: interrupted; %s was not written\n", target.c_str());
      TSignalGuard::Reraise();
    }
  }
  if (result.End != TExtractionEnd::WriteFailed) sizeNow = std::min(sizeNow, FileSizeNow(Options.File));
  if (sizeNow < opened) {
    std::fprintf(stderr,
                 "velarin-cli: %s shrank while it was read: it had %lld bytes and now has %lld; %s was not written\n",
                 Options.File.c_str(), static_cast<long long>(opened), static_cast<long long>(sizeNow), target.c_str());
    return 1;
  }
  switch (result.End) {
    case TExtractionEnd::Complete:
      return CommitOutput(out, target) ? 0 : 1;
    case TExtractionEnd::Incomplete:
      // What was extracted is kept, as the window keeps it; the status tells it from a whole stream.
      if (!CommitOutput(out, target)) return 1;
      std::fprintf(
          stderr,
          "velarin-cli: warning: %s: stream %lld could not be read to its end (damaged or truncated container). %s\n",
          Options.File.c_str(), static_cast<long long>(Index), WithFileName(kIncompleteExtraction, target).c_str());
      return kIncompleteStatus;
    case TExtractionEnd::NoData:
      std::fprintf(stderr, "velarin-cli: %s: stream %lld holds no data; %s was not written\n", Options.File.c_str(),
                   static_cast<long long>(Index), target.c_str());
      return 1;
    case TExtractionEnd::WriteFailed:
    case TExtractionEnd::Cancelled:
      break;
  }
  std::fprintf(stderr, "velarin-cli: cannot write %s: %s; nothing was written\n", target.c_str(), std::strerror(errno));
  return 1;
}

}  // namespace

int RunDemux(const TOptions& Options) {
  const std::string problem = DescribeUnreadable(Options.File);
  if (!problem.empty()) {
    std::fprintf(stderr, "velarin-cli: %s: %s\n", Options.File.c_str(), problem.c_str());
    return 1;
  }
  int64_t index = -1;
  const bool extract = Options.Has("stream");
  if (extract && (!Options.Integer("stream", index) || Options.Output.empty())) {
    std::fprintf(stderr, "velarin-cli: demux FILE --stream N OUT needs a stream number and an output file\n");
    return 2;
  }
  if (!extract && !Options.Output.empty()) {
    std::fprintf(stderr, "velarin-cli: demux FILE OUT needs --stream N\n");
    return 2;
  }
  // The binding's lines are for the debugger output; the command says what went wrong itself.
  SetLogToStderr(false);
  std::unique_ptr<TZebDemuxEx> demux = TZebDemuxEx::Create(ProgramFolder());
  if (!demux) {
    std::fprintf(stderr, "velarin-cli: cannot start the demultiplexer\n");
    return 1;
  }
  if (!demux->LoadFile(Options.File)) {
    std::fprintf(stderr, "velarin-cli: %s: no demultiplexer library accepts this file\n", Options.File.c_str());
    return 1;
  }
  std::vector<TDemuxStreamInfo> streams;
  if (!ReadDemuxStreams(*demux, -1, streams) || streams.empty()) {
    std::fprintf(stderr, "velarin-cli: %s: no streams found in the container\n", Options.File.c_str());
    return 1;
  }
  if (!extract) return ListStreams(streams, Options.Format);
  if (index < 0 || index >= static_cast<int64_t>(streams.size())) {
    std::fprintf(stderr, "velarin-cli: %s has streams 0 to %zu; there is no stream %lld\n", Options.File.c_str(),
                 streams.size() - 1, static_cast<long long>(index));
    return 2;
  }
  return ExtractStream(*demux, Options, index);
}

}  // namespace velarin::cli
