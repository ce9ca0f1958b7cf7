// A container whose extraction takes a while, however fast the machine: a
// transport stream of 90,000 small pictures (about 85 MB), each a packet of
// its own for the demultiplexer to handle.
#pragma once

#include <string>

#include "fixtures.h"

namespace velarin::test {

// "" when ffmpeg is missing (a test failure when it cannot make the stream).
inline std::string LongTransportStream() {
  const std::string piece =
      FfmpegFixture("long_piece.ts",
                    "-f lavfi -i testsrc2=size=64x64:rate=25 -frames:v 3000 -c:v libx264 -preset ultrafast -f mpegts");
  return piece.empty() ? "" : FfmpegFixture("long.ts", "-stream_loop 29 -i '" + piece + "' -c copy -f mpegts");
}

}  // namespace velarin::test
