// A read-only, shared-read file handle with positioned reads. Every consumer
// of a stream (document, indexer, direct scans, tools) opens its own, so no
// read position is ever shared.
#pragma once

#include <cstdint>
#include <string>

namespace velarin {

class TReadOnlyFile {
 public:
  TReadOnlyFile() = default;
  explicit TReadOnlyFile(const std::string& FileName) { Open(FileName); }
  ~TReadOnlyFile() { Close(); }
  TReadOnlyFile(const TReadOnlyFile&) = delete;
  TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

  // False when the path is missing, unreadable or not a regular file.
  bool Open(const std::string& FileName);
  void Close();
  bool IsOpen() const { return FHandle >= 0; }
  // Current size of the file (it may grow while we read it), -1 when closed.
  int64_t Size() const;
  // Reads up to Count bytes at Offset; answers the bytes read (0 at the end, -1 on error).
  int64_t ReadAt(int64_t Offset, void* Buffer, int64_t Count) const;

 protected:
  // Opens a regular file with the open(2) flags given.
  bool OpenWith(const std::string& FileName, int Flags);
  int Handle() const { return FHandle; }

 private:
  int FHandle = -1;
};

// What is left of a file that shrank while it was read: its size now, as the
// file system gives it, not where the reads found its end (a read that ran
// ahead, or a window boundary); that only when the size cannot be had.
int64_t SizeLeftAfterShrink(const TReadOnlyFile& File, int64_t ReadsEnded);

// Why a path cannot be opened as a stream: "" when it can, else a message for the user.
std::string DescribeUnreadable(const std::string& FileName);

}  // namespace velarin
