// The raw bytes of the units the checker looks at: those of the unit the walk
// is on straight from the walk's own window when it holds the whole unit,
// others from one window that slides through the file in 8 MiB reads, so a
// walk in file order reads each byte once however small its units are.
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

  // For its lifetime, the Count bytes at file offset Offset are served from
  // Data, which the caller holds that long (nothing is lent when Data is null).
  class TLoan {
   public:
    TLoan(TUnitBytes& Bytes, int64_t Offset, const uint8_t* Data, int64_t Count);
    ~TLoan();
    TLoan(const TLoan&) = delete;
    TLoan& operator=(const TLoan&) = delete;

   private:
    TUnitBytes& FBytes;
  };

 private:
  const TReadOnlyFile& FFile;
  const uint8_t* FLent = nullptr;
  int64_t FLentStart = 0;
  int64_t FLentCount = 0;
  std::vector<uint8_t> FWindow;
  int64_t FStart = 0;
  int64_t FCount = 0;
};

}  // namespace velarin
