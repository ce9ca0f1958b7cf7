/*
 * Opens a regular file read-only on a descriptor of its own and reads it at explicit offsets with
 * pread, retrying calls cut short by a signal; Size asks fstat each time, so it follows a file
 * that grows or shrinks.
 */
#include "index/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velarin {

static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit");

TFileReader::~TFileReader() { Close(); }

bool TFileReader::Open(const std::string& FileName) {
  Close();
  do {
    // O_CLOEXEC keeps the descriptor out of any process this one starts.
    FHandle = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  } while (FHandle < 0 && errno == EINTR);
  if (FHandle < 0) return false;
  struct stat info {};
  // A folder opens read-only too, but is no stream.
  if (::fstat(FHandle, &info) != 0 || !S_ISREG(info.st_mode)) {
    Close();
    return false;
  }
  return true;
}

void TFileReader::Close() {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
}

int64_t TFileReader::Size() const {
  struct stat info {};
  if (FHandle < 0 || ::fstat(FHandle, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

int64_t TFileReader::ReadAt(int64_t Offset, uint8_t* Buffer, int64_t Count) const {
  if (FHandle < 0 || Offset < 0 || Count < 0) return -1;
  int64_t done = 0;
  while (done < Count) {
    const ssize_t got = ::pread(FHandle, Buffer + done, static_cast<size_t>(Count - done), Offset + done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // A zero-byte read is the end of the file, so only there does the count fall short of Count.
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace velarin
