// velarin-cli: the analyser's core for scripts and CI.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis_commands.h"
#include "cli_options.h"
#include "decode_commands.h"
#include "demux_commands.h"
#include "edit_command.h"
#include "log.h"
#include "macroblock_commands.h"
#include "motion_vector_commands.h"
#include "output_flush.h"
#include "stream_commands.h"
#include "syntax_commands.h"
#include "tools_commands.h"
#include "validate_command.h"

namespace {

struct TCommand {
  const char* Name;
  int (*Run)(const velarin::cli::TOptions&);
  // The status when standard output fails. validate's 1 says the stream has
  // errors, so its lost rows are "could not validate", 2.
  int OutputFailed = 1;
};

constexpr TCommand kCommands[] = {
    {"summary", velarin::cli::RunSummary},   {"probe", velarin::cli::RunProbe},
    {"nals", velarin::cli::RunNals},         {"frames", velarin::cli::RunFrames},
    {"gops", velarin::cli::RunGops},         {"page", velarin::cli::RunPage},
    {"tree", velarin::cli::RunTree},         {"find", velarin::cli::RunFind},
    {"dump", velarin::cli::RunDump},         {"remove", velarin::cli::RunRemove},
    {"extract", velarin::cli::RunExtract},   {"demux", velarin::cli::RunDemux},
    {"decode", velarin::cli::RunDecode},     {"snapshot", velarin::cli::RunSnapshot},
    {"timeline", velarin::cli::RunTimeline}, {"hrd", velarin::cli::RunHrd},
    {"bitrate", velarin::cli::RunBitrate},   {"validate", velarin::cli::RunValidate, 2},
    {"mbs", velarin::cli::RunMbs},           {"edit", velarin::cli::RunEdit},
    {"mvs", velarin::cli::RunMvs},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    velarin::cli::PrintUsage(stdout);
    return 0;
  }
  velarin::cli::TOptions options;
  if (!velarin::cli::ParseOptions(argc, argv, options)) return 2;
  // The diagnostic log is for developers; users get sentences, and the log
  // only when they ask for it.
  velarin::SetLogToStderr(options.Verbose);
  // Listings of millions of rows into a file or a pipe: 64 KiB writes rather
  // than the stream's 4 KiB default. A terminal stays line-buffered.
  if (!::isatty(STDOUT_FILENO)) std::setvbuf(stdout, nullptr, _IOFBF, std::size_t{1} << 16);
  for (const auto& command : kCommands) {
    if (options.Command != command.Name) continue;
    int status = command.Run(options);
    // Output that did not reach its file (a full disk, a closed pipe) is a
    // failed command, whatever the command itself concluded.
    if (!velarin::cli::FlushOutput(stdout)) {
      std::fprintf(stderr, "velarin-cli: cannot write the output: %s\n",
                   std::strerror(velarin::cli::FirstOutputError()));
      status = std::max(status, command.OutputFailed);
    }
    return status;
  }
  std::fprintf(stderr, "velarin-cli: unknown command \"%s\"\n", options.Command.c_str());
  velarin::cli::PrintUsage(stderr);
  return 2;
}
