// Pictures from the command line, through the decoder library next to the
// program: a whole stream decoded to a raw file, and the preview picture of
// one access unit written as a bitmap or PNG.
#pragma once

#include <cstdint>

#include "cli_options.h"

namespace velarin {
class Tzeb_val_avc_class;
}

namespace velarin::cli {

// Loads the decoder library from the program's folder and sets up its
// preview decoder, or says why not on standard error.
bool LoadDecoder(Tzeb_val_avc_class& Binding, uint32_t FourCC, uint32_t FrameReordering);

// decode --fourcc bgra|yuy2 IN OUT
int RunDecode(const TOptions& Options);
// snapshot FILE (--offset 0xHEX | --index N) OUT.bmp|OUT.png
int RunSnapshot(const TOptions& Options);

}  // namespace velarin::cli
