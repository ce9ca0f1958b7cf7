// velarin-cli edit: a copy of a stream with element values of one unit changed.
#pragma once

#include "cli_options.h"

namespace velarin::cli {

int RunEdit(const TOptions& Options);

}  // namespace velarin::cli
