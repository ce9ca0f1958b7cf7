// The command that lists the motion vectors the decoder derived, per block
// and list, of one picture or of every picture.
#pragma once

#include "cli_options.h"

namespace velarin::cli {

int RunMvs(const TOptions& Options);

}  // namespace velarin::cli
