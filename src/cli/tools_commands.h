// The stream editing tools from the command line: a copy without the units of
// one type, and one unit written to a file of its own.
#pragma once

#include "cli_options.h"

namespace velarin::cli {

// remove --type sei|aud|non-idr|sps|pps IN OUT
int RunRemove(const TOptions& Options);
// extract FILE --offset 0xHEX OUT
int RunExtract(const TOptions& Options);

}  // namespace velarin::cli
