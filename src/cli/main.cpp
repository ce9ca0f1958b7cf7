// velarin-cli: the analyser's core for scripts and CI.
#include <cstdio>
#include <cstring>

#include "analysis_commands.h"
#include "cli_options.h"
#include "stream_commands.h"
#include "syntax_commands.h"
#include "tools_commands.h"

namespace {

struct TCommand {
  const char* Name;
  int (*Run)(const velarin::cli::TOptions&);
};

constexpr TCommand kCommands[] = {
    {"summary", velarin::cli::RunSummary}, {"probe", velarin::cli::RunProbe},
    {"nals", velarin::cli::RunNals},       {"frames", velarin::cli::RunFrames},
    {"gops", velarin::cli::RunGops},       {"page", velarin::cli::RunPage},
    {"tree", velarin::cli::RunTree},       {"find", velarin::cli::RunFind},
    {"dump", velarin::cli::RunDump},       {"remove", velarin::cli::RunRemove},
    {"extract", velarin::cli::RunExtract}, {"timeline", velarin::cli::RunTimeline},
    {"hrd", velarin::cli::RunHrd},         {"bitrate", velarin::cli::RunBitrate},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    velarin::cli::PrintUsage(stdout);
    return 0;
  }
  velarin::cli::TOptions options;
  if (!velarin::cli::ParseOptions(argc, argv, options)) return 2;
  for (const auto& command : kCommands)
    if (options.Command == command.Name) return command.Run(options);
  std::fprintf(stderr, "velarin-cli: unknown command \"%s\"\n", options.Command.c_str());
  velarin::cli::PrintUsage(stderr);
  return 2;
}
