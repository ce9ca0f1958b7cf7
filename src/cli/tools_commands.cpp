#include "tools_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "document/format_probes.h"
#include "document/velarin_document.h"
#include "document_access.h"
#include "io/read_only_file.h"
#include "output_target.h"
#include "signal_guard.h"
#include "io/output_file.h"
#include "tools/stream_copy.h"
#include "tools/tool_commands.h"

namespace velarin::cli {
namespace {

// A progress line on standard error, rewritten in place at most once a
// second; short runs print nothing.
class TProgressLine {
 public:
  explicit TProgressLine(std::string Title) : FTitle(std::move(Title)), FStart(Clock::now()), FLast(FStart) {}
  ~TProgressLine() {
    if (FPrinted) std::fputc('\n', stderr);
  }
  bool Update(int64_t Done, int64_t Total) {
    const auto now = Clock::now();
    if (now - FLast < std::chrono::seconds(1)) return true;
    FLast = now;
    std::fprintf(stderr, "\r%s %s", FTitle.c_str(), FormatProgressLine(Done, Total, '.').c_str());
    FPrinted = true;
    return true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::string FTitle;
  Clock::time_point FStart, FLast;
  bool FPrinted = false;
};

}  // namespace

int RunRemove(const TOptions& Options) {
  const auto type = Options.Values.find("type");
  const TRemoveCommand* command = type == Options.Values.end() ? nullptr : FindRemoveCommand(type->second);
  if (command == nullptr || Options.Output.empty()) {
    std::fprintf(stderr, "velarin-cli: remove needs --type sei|aud|non-idr|sps|pps, an input and an output file\n");
    return 2;
  }
  if (!CheckReadable(Options.File)) return 1;
  if (!Options.Force && ProbeFile(Options.File) != TProbeResult::H264) {
    ReportNotAStream(Options.File);
    return 1;
  }
  TOutputFile out;
  if (!CreateOutput(Options.File, Options.Output, out)) return 1;
  TCopyResult result;
  TRemoveSummary summary;
  {
    TSignalGuard signals;
    TProgressLine progress(command->FirstLine);
    result = RemoveNALTypeFromFile(
        Options.File, out, command->NALUnitType, command->KeepCount,
        [&](int64_t Done, int64_t Total) { return !TSignalGuard::Raised() && progress.Update(Done, Total); }, &summary);
    if (result == TCopyResult::Canceled) {
      out.Discard();
      std::fprintf(stderr, "velarin-cli: interrupted; %s was not written\n", Options.Output.c_str());
      TSignalGuard::Reraise();
    }
  }
  switch (result) {
    case TCopyResult::Done:
      break;
    case TCopyResult::SourceShrank:
      std::fprintf(stderr, "velarin-cli: %s became shorter while it was read; %s was not written\n",
                   Options.File.c_str(), Options.Output.c_str());
      return 1;
    case TCopyResult::ReadFailed:
      std::fprintf(stderr, "velarin-cli: cannot read %s\n", Options.File.c_str());
      return 1;
    default:
      std::fprintf(stderr, "velarin-cli: cannot write %s: %s\n", Options.Output.c_str(), std::strerror(errno));
      return 1;
  }
  if (out.Written() == 0) {
    std::fprintf(stderr, "velarin-cli: no NAL unit of %s was kept; %s was not written\n", Options.File.c_str(),
                 Options.Output.c_str());
    return 1;
  }
  if (!CommitOutput(out, Options.Output)) return 1;
  if (summary.DroppedDiffering > 0)
    std::fprintf(stderr, "velarin-cli: warning: %s\n", DifferingSetsWarning(*command, summary).c_str());
  return 0;
}

int RunExtract(const TOptions& Options) {
  int64_t offset = 0;
  if (!Options.Has("offset") || Options.Output.empty()) {
    std::fprintf(stderr, "velarin-cli: extract needs a file, --offset 0xHEX and an output file\n");
    return 2;
  }
  if (!Options.Integer("offset", offset)) return 2;
  TVelarinDocument document;
  if (!OpenDocument(Options, document)) return 1;
  // The unit is measured as the NAL list measures its rows; an offset inside
  // a start code stands for its unit.
  document.RefreshPosition(offset, 1);
  const TNALPage& page = document.Page();
  if (offset < 0 || page.Count < 1 || page.Packs[0].Offset != document.UnitOffsetAt(offset)) {
    std::fprintf(stderr, "velarin-cli: no NAL unit starts at offset %s\n", FormatOffset(offset).c_str());
    return 1;
  }
  const TNALPack& unit = page.Packs[0];
  if (unit.Length > kMaxAccessUnitBytes) {
    std::fprintf(stderr, "velarin-cli: AU too big (%lld bytes; at most %lld)\n", static_cast<long long>(unit.Length),
                 static_cast<long long>(kMaxAccessUnitBytes));
    return 1;
  }
  TOutputFile out;
  if (!CreateOutput(Options.File, Options.Output, out)) return 1;
  TCopyResult result;
  {
    TSignalGuard signals;
    result = CopyFileRange(document.File(), unit.Offset, unit.Length, out,
                           [](int64_t, int64_t) { return !TSignalGuard::Raised(); });
    if (result == TCopyResult::Canceled) {
      out.Discard();
      std::fprintf(stderr, "velarin-cli: interrupted; %s was not written\n", Options.Output.c_str());
      TSignalGuard::Reraise();
    }
  }
  if (result != TCopyResult::Done) {
    std::fprintf(stderr, "velarin-cli: cannot copy %lld bytes at %s to %s%s\n", static_cast<long long>(unit.Length),
                 FormatOffset(unit.Offset).c_str(), Options.Output.c_str(),
                 result == TCopyResult::SourceShrank ? ": the stream file became shorter" : "");
    return 1;
  }
  return CommitOutput(out, Options.Output) ? 0 : 1;
}

}  // namespace velarin::cli
