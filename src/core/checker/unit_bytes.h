// The raw bytes of the units the checker looks at, served from one window
// that slides through the file in 8 MiB reads, so a walk in file order reads
// each byte once however small its units are.
#pragma once

#include <cstdint>
#include <vector>

#include "io/read_only_file.h"

namespace velarin {

class TUnitBytes {
 public:
  static constexpr int64_t kWindowBytes = 8 << 20;

  explicit TUnitBytes(const TReadOnlyFile& File) : FFile(File) {}
  // Up to Count bytes at Offset (Count at most kWindowBytes); Got is how many
  // the file held. Valid until the next call.
  const uint8_t* Bytes(int64_t Offset, int64_t Count, int64_t& Got);

 private:
  const TReadOnlyFile& FFile;
  std::vector<uint8_t> FWindow;
  int64_t FStart = 0;
  int64_t FCount = 0;
};

}  // namespace velarin
