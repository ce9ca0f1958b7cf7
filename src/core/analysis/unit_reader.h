// Reads NAL units of a stream in file order for the analysis builders: one
// read of a 4 MiB window serves every unit inside it, and each unit comes back
// as its RBSP (emulation prevention removed) with the reader's guard bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "index/h264_map.h"
#include "io/read_only_file.h"

namespace velarin {

// How much of a unit the parsers read: parameter sets and SEI whole up to
// these sizes; a slice header nearly always fits the first KiB, and only one
// that runs past it (long memory management or weight tables) is read again,
// up to 64 KiB.
constexpr int32_t kParameterSetReadBytes = 65536;
constexpr int32_t kSEIReadBytes = 1 << 20;
constexpr int32_t kSliceHeaderFirstReadBytes = 1024;
constexpr int32_t kSliceHeaderReadBytes = 65536;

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
