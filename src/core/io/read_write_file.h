// A file opened for reading and writing in place, shared with other readers
// and writers. It never truncates or extends what it did not write.
#pragma once

#include <cstdint>
#include <string>

#include "io/read_only_file.h"

namespace velarin {

class TReadWriteFile : public TReadOnlyFile {
 public:
  // False when the file is missing, not a regular file or not writable.
  bool Open(const std::string& FileName);
  // True when all Count bytes were written at Offset.
  bool WriteAt(int64_t Offset, const void* Data, int64_t Count);
};

}  // namespace velarin
