#include "io/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velarin {

bool TReadOnlyFile::Open(const std::string& FileName) { return OpenWith(FileName, O_RDONLY | O_CLOEXEC); }

bool TReadOnlyFile::OpenWith(const std::string& FileName, int Flags) {
  Close();
  // O_NONBLOCK: opening a FIFO without a writer (or a device) must not wait;
  // such a path is refused right after the open.
  const int handle = ::open(FileName.c_str(), Flags | O_NONBLOCK);
  if (handle < 0) return false;
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) ||
      ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int error = S_ISREG(info.st_mode) ? errno : EINVAL;
    ::close(handle);
    errno = error;
    return false;
  }
  FHandle = handle;
  return true;
}

void TReadOnlyFile::Close() {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
}

int64_t TReadOnlyFile::Size() const {
  struct stat info {};
  if (FHandle < 0 || ::fstat(FHandle, &info) != 0) return -1;
  return info.st_size;
}

int64_t SizeLeftAfterShrink(const TReadOnlyFile& File, int64_t ReadsEnded) {
  const int64_t now = File.Size();
  return now >= 0 ? now : ReadsEnded;
}

int64_t TReadOnlyFile::ReadAt(int64_t Offset, void* Buffer, int64_t Count) const {
  if (FHandle < 0 || Offset < 0 || Count < 0) return -1;
  auto* out = static_cast<char*>(Buffer);
  int64_t total = 0;
  while (total < Count) {
    const ssize_t got = ::pread(FHandle, out + total, static_cast<size_t>(Count - total), Offset + total);
    if (got < 0) {
      if (errno == EINTR) continue;
      return total > 0 ? total : -1;
    }
    if (got == 0) break;
    total += got;
  }
  return total;
}

std::string DescribeUnreadable(const std::string& FileName) {
  struct stat info {};
  if (::stat(FileName.c_str(), &info) != 0) {
    if (errno == ENOENT) return "File not found.";
    return std::string("Cannot open ") + FileName + ": " + std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return FileName + " is a folder, not a stream file.";
  if (!S_ISREG(info.st_mode)) return FileName + " is not a regular file.";
  TReadOnlyFile file;
  if (!file.Open(FileName)) return std::string("Cannot open ") + FileName + ": " + std::strerror(errno);
  return "";
}

}  // namespace velarin
