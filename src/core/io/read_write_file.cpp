#include "io/read_write_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace velarin {

bool TReadWriteFile::Open(const std::string& FileName) { return OpenWith(FileName, O_RDWR | O_CLOEXEC); }

bool TReadWriteFile::WriteAt(int64_t Offset, const void* Data, int64_t Count) {
  if (Handle() < 0 || Offset < 0 || Count < 0) return false;
  const auto* in = static_cast<const char*>(Data);
  int64_t total = 0;
  while (total < Count) {
    const ssize_t put = ::pwrite(Handle(), in + total, static_cast<size_t>(Count - total), Offset + total);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    total += put;
  }
  return true;
}

}  // namespace velarin
