// The commands that analyse pictures and timing: each answers the process exit code.
#pragma once

#include "cli_options.h"

namespace velarin::cli {

int RunTimeline(const TOptions& Options);
int RunHrd(const TOptions& Options);
int RunBitrate(const TOptions& Options);

}  // namespace velarin::cli
