// Containers from the command line: the stream table the demultiplexer
// libraries give, and one stream extracted to a file.
#pragma once

#include "cli_options.h"

namespace velarin::cli {

// demux FILE [--format text|csv|json]: one row per stream, counted from 0.
// demux FILE --stream N OUT: the stream of row N written to OUT.
int RunDemux(const TOptions& Options);

}  // namespace velarin::cli
