#include "io/read_write_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velarin {

bool TReadWriteFile::Open(const std::string& FileName) {
  Close();
  const int handle = ::open(FileName.c_str(), O_RDWR | O_CLOEXEC);
  if (handle < 0) return false;
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(handle);
    return false;
  }
  FHandle = handle;
  return true;
}

void TReadWriteFile::Close() {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
}

int64_t TReadWriteFile::Size() const {
  struct stat info {};
  if (FHandle < 0 || ::fstat(FHandle, &info) != 0) return -1;
  return info.st_size;
}

int64_t TReadWriteFile::ReadAt(int64_t Offset, void* Buffer, int64_t Count) const {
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

bool TReadWriteFile::WriteAt(int64_t Offset, const void* Data, int64_t Count) {
  if (FHandle < 0 || Offset < 0 || Count < 0) return false;
  const auto* in = static_cast<const char*>(Data);
  int64_t total = 0;
  while (total < Count) {
    const ssize_t put = ::pwrite(FHandle, in + total, static_cast<size_t>(Count - total), Offset + total);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    total += put;
  }
  return true;
}

}  // namespace velarin
