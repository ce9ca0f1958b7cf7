// The commands that decode units into syntax trees.
#pragma once

#include "cli_options.h"

namespace velarin::cli {

int RunTree(const TOptions& Options);
int RunFind(const TOptions& Options);
int RunDump(const TOptions& Options);

}  // namespace velarin::cli
