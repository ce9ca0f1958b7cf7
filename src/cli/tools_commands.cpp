#include "tools_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "document/velarin_document.h"
#include "document_access.h"
#include "io/read_only_file.h"
#include "tools/output_file.h"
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

// The output must not be the input itself, and must be creatable.
bool CreateOutput(const std::string& Input, const std::string& Target, TOutputFile& Out) {
  if (IsSameFile(Input, Target)) {
    std::fprintf(stderr, "velarin-cli: %s is the input file itself; choose another output file\n", Target.c_str());
    return false;
  }
  struct stat info {};
  if (::stat(Target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fprintf(stderr, "velarin-cli: %s is a folder\n", Target.c_str());
    return false;
  }
  if (!Out.Create(Target)) {
    std::fprintf(stderr, "velarin-cli: cannot write %s: %s\n", Target.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

bool Commit(TOutputFile& Out, const std::string& Target) {
  if (Out.Commit()) return true;
  std::fprintf(stderr, "velarin-cli: cannot write %s: %s\n", Target.c_str(), std::strerror(errno));
  return false;
}

}  // namespace

int RunRemove(const TOptions& Options) {
  const auto type = Options.Values.find("type");
  const TRemoveCommand* command = type == Options.Values.end() ? nullptr : FindRemoveCommand(type->second);
  if (command == nullptr || Options.Output.empty()) {
    std::fprintf(stderr, "velarin-cli: remove needs --type sei|aud|non-idr|sps|pps, an input and an output file\n");
    return 2;
  }
  const std::string problem = DescribeUnreadable(Options.File);
  if (problem == "File not found.") {
    std::fprintf(stderr, "velarin-cli: %s: file not found.\n", Options.File.c_str());
    return 1;
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "velarin-cli: %s\n", problem.c_str());
    return 1;
  }
  TOutputFile out;
  if (!CreateOutput(Options.File, Options.Output, out)) return 1;
  TCopyResult result;
  {
    TProgressLine progress(command->FirstLine);
    result = RemoveNALTypeFromFile(Options.File, out, command->NALUnitType, command->KeepCount,
                                   [&](int64_t Done, int64_t Total) { return progress.Update(Done, Total); });
  }
  if (result == TCopyResult::ReadFailed) {
    std::fprintf(stderr, "velarin-cli: cannot read %s\n", Options.File.c_str());
    return 1;
  }
  if (result != TCopyResult::Done) {
    std::fprintf(stderr, "velarin-cli: cannot write %s: %s\n", Options.Output.c_str(), std::strerror(errno));
    return 1;
  }
  return Commit(out, Options.Output) ? 0 : 1;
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
  // The unit is measured as the NAL list measures its rows.
  document.RefreshPosition(offset, 1);
  const TNALPage& page = document.Page();
  if (offset < 0 || page.Count < 1 || page.Packs[0].Offset != offset) {
    std::fprintf(stderr, "velarin-cli: no NAL unit starts at offset %s\n", FormatOffset(offset).c_str());
    return 1;
  }
  const TNALPack& unit = page.Packs[0];
  if (unit.Length > kMaxAccessUnitBytes) {
    std::fprintf(stderr, "velarin-cli: AU too big\n");
    return 1;
  }
  TOutputFile out;
  if (!CreateOutput(Options.File, Options.Output, out)) return 1;
  if (CopyFileRange(document.File(), unit.Offset, unit.Length, out) != TCopyResult::Done) {
    std::fprintf(stderr, "velarin-cli: cannot copy %d bytes at %s to %s\n", unit.Length,
                 FormatOffset(unit.Offset).c_str(), Options.Output.c_str());
    return 1;
  }
  return Commit(out, Options.Output) ? 0 : 1;
}

}  // namespace velarin::cli
