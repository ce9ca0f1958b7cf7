// Random bytes as a container file: the declared-length walk of the
// demultiplexer libraries follows box, chunk, element and object sizes taken
// from the data and must end, whatever the sizes claim, with a length or -1,
// and call the file cut short exactly when that length passes its size.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "container_extent.h"

namespace {

// One file for the whole run, rewritten for each input.
const std::string& InputFile() {
  static const std::string name = [] {
    char pattern[] = "/tmp/fuzz_container_extent-XXXXXX";
    const int handle = ::mkstemp(pattern);
    if (handle < 0) std::abort();
    ::close(handle);
    return std::string(pattern);
  }();
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& name = InputFile();
  if (::truncate(name.c_str(), 0) != 0) std::abort();
  FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  for (const char* format :
       {"mov,mp4,m4a,3gp,3g2,mj2", "avi", "wav", "matroska,webm", "asf", "asf_o", "mxf", "mpegts"}) {
    const int64_t length = zeb_demux::DeclaredLength(name, format);
    if (length < -1) __builtin_trap();
    if (zeb_demux::CutShort(name, format) != (length > static_cast<int64_t>(size))) __builtin_trap();
  }
  return 0;
}
