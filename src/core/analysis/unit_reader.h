// Reads NAL units of a stream in file order for the analysis builders: one
// read of a 4 MiB window serves every unit inside it, and each unit comes back
// as its RBSP (emulation prevention removed) with the reader's guard bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "index/h264_map.h"
#include "io/read_only_file.h"

namespace velarin {

class TUnitReader {
 public:
  explicit TUnitReader(const TReadOnlyFile& File) : FFile(File) {}
  // The RBSP of Unit from its header byte on, at most MaxBytes of the unit;
  // false when the file gives fewer bytes than the header needs.
  bool Read(const TH264Map& Unit, int32_t MaxBytes);
  const uint8_t* Data() const { return FRbsp.data(); }
  int32_t Size() const { return FRbspSize; }

 private:
  static constexpr int64_t kWindowBytes = 4 << 20;
  const TReadOnlyFile& FFile;
  std::vector<uint8_t> FWindow;
  int64_t FWindowStart = 0;
  int64_t FWindowCount = 0;
  std::vector<uint8_t> FRbsp;
  int32_t FRbspSize = 0;
};

}  // namespace velarin
