// The command that lists the macroblocks of one slice or of every slice.
#pragma once

#include "cli_options.h"

namespace velarin::cli {

int RunMbs(const TOptions& Options);

}  // namespace velarin::cli
