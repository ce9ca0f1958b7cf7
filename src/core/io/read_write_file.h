// A file opened for reading and writing in place, shared with other readers
// and writers. It never truncates or extends what it did not write.
#pragma once

#include <cstdint>
#include <string>

namespace velarin {

class TReadWriteFile {
 public:
  TReadWriteFile() = default;
  ~TReadWriteFile() { Close(); }
  TReadWriteFile(const TReadWriteFile&) = delete;
  TReadWriteFile& operator=(const TReadWriteFile&) = delete;

  // False when the file is missing, not a regular file or not writable.
  bool Open(const std::string& FileName);
  void Close();
  bool IsOpen() const { return FHandle >= 0; }
  int64_t Size() const;
  // Bytes read at Offset (0 at the end, -1 on error).
  int64_t ReadAt(int64_t Offset, void* Buffer, int64_t Count) const;
  // True when all Count bytes were written at Offset.
  bool WriteAt(int64_t Offset, const void* Data, int64_t Count);

 private:
  int FHandle = -1;
};

}  // namespace velarin
