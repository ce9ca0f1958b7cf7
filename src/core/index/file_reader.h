// A read-only file stream with its own descriptor: reads at 64-bit offsets
// (pread), so no read position is shared with any other reader of the file,
// and nothing locks the file against other readers or writers.
#pragma once

#include <cstdint>
#include <string>

namespace velarin {

class TFileReader {
 public:
  TFileReader() = default;
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  // Opens FileName for reading (closing any earlier file); false when it cannot be opened.
  bool Open(const std::string& FileName);
  void Close();
  bool IsOpen() const { return FHandle >= 0; }
  // Current size of the open file, or -1.
  int64_t Size() const;
  // Reads up to Count bytes at Offset into Buffer, going on after short reads
  // and interrupted calls. Answers the bytes read (fewer only at the end of the
  // file), or -1 on a read error.
  int64_t ReadAt(int64_t Offset, uint8_t* Buffer, int64_t Count) const;

 private:
  int FHandle = -1;
};

}  // namespace velarin
