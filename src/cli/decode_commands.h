// Pictures from the command line, through the decoder library next to the
// program: a whole stream decoded to a raw file, and the preview picture of
// one access unit written as a bitmap or PNG.
#pragma once

#include "cli_options.h"

namespace velarin::cli {

// decode --fourcc bgra|yuy2 IN OUT
int RunDecode(const TOptions& Options);
// snapshot FILE (--offset 0xHEX | --index N) OUT.bmp|OUT.png
int RunSnapshot(const TOptions& Options);

}  // namespace velarin::cli
