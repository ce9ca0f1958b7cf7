#include "demux_commands.h"

#include <cerrno>
#include <cstring>

#include "demux/demux_extraction.h"
#include "demux/demux_media_types.h"
#include "demux/demux_stream_list.h"
#include "io/dynamic_library.h"
#include "io/read_only_file.h"
#include "log.h"
#include "output_target.h"
#include "tools/output_file.h"

namespace velarin::cli {
namespace {

int ListStreams(const std::vector<TDemuxStreamInfo>& Streams, TFormat Format) {
  TTableWriter table(stdout, Format, {"index", "program", "stream", "code", "media type"}, {6, 8, 8, 6, 0});
  for (size_t i = 0; i < Streams.size(); ++i)
    table.Row({std::to_string(i), std::to_string(Streams[i].ProgramID), std::to_string(Streams[i].StreamID),
               std::to_string(Streams[i].MediaType), MediaTypeName(Streams[i].MediaType)});
  return 0;
}

int ExtractStream(TZebDemuxEx& Demux, const TOptions& Options, int64_t Index) {
  const std::string& target = Options.Output;
  // The stream goes to a temporary file that takes the output's name only
  // once the whole stream is in it.
  TOutputFile out;
  if (!CreateOutput(Options.File, target, out)) return 1;
  const TExtractionResult result = ExtractDemuxStream(Demux, static_cast<int32_t>(Index), out, nullptr);
  switch (result.End) {
    case TExtractionEnd::Complete:
      return CommitOutput(out, target) ? 0 : 1;
    case TExtractionEnd::WriteFailed:
      std::fprintf(stderr, "velarin-cli: cannot write %s: %s; nothing was written\n", target.c_str(),
                   std::strerror(errno));
      return 1;
    case TExtractionEnd::Cancelled:
    case TExtractionEnd::Incomplete:
      break;
  }
  std::fprintf(stderr,
               "velarin-cli: %s: stream %lld could not be read to its end (damaged or truncated container); "
               "nothing was written\n",
               Options.File.c_str(), static_cast<long long>(Index));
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
