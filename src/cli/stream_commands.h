// The commands that read a stream: each answers the process exit code.
#pragma once

#include "cli_options.h"

namespace velarin::cli {

int RunProbe(const TOptions& Options);
int RunSummary(const TOptions& Options);
int RunNals(const TOptions& Options);
int RunFrames(const TOptions& Options);
int RunGops(const TOptions& Options);
int RunPage(const TOptions& Options);

}  // namespace velarin::cli
