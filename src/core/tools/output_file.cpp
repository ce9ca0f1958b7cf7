#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace velarin {
namespace {

// The longest file name the folder takes (255 on the usual file systems).
size_t NameMax(const std::string& Folder) {
  const long max = ::pathconf(Folder.empty() ? "." : Folder.c_str(), _PC_NAME_MAX);
  return max > 0 ? static_cast<size_t>(max) : 255;
}

// Name cut to at most Bytes bytes without splitting a UTF-8 sequence.
std::string CutName(const std::string& Name, size_t Bytes) {
  if (Name.size() <= Bytes) return Name;
  size_t end = Bytes;
  while (end > 0 && (static_cast<unsigned char>(Name[end]) & 0xC0) == 0x80) --end;
  return Name.substr(0, end);
}

}  // namespace

bool TOutputFile::Create(const std::string& Target) {
  Discard();
  const std::filesystem::path target(Target);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() + "/" : "";
  static std::atomic<unsigned> counter{0};
  // O_EXCL with a name no other process or call uses; mode 0666 lets the
  // umask decide the permissions, as for any file the user creates.
  // The temporary name is the target's with a dot before and a suffix after;
  // the target's part is shortened so that a target name at the folder's
  // limit still gets a temporary file.
  const size_t nameMax = NameMax(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string suffix = ".velarin-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    if (nameMax < suffix.size() + 2) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string name = folder + "." + CutName(target.filename().string(), nameMax - suffix.size() - 1) + suffix;
    const int handle = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle >= 0) {
      FHandle = handle;
      FTarget = Target;
      FTemporary = name;
      FWritten = 0;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool TOutputFile::Write(const uint8_t* Data, int64_t Count) {
  if (FHandle < 0 || Count < 0) return false;
  int64_t total = 0;
  while (total < Count) {
    const ssize_t put = ::write(FHandle, Data + total, static_cast<size_t>(Count - total));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    total += put;
  }
  FWritten += Count;
  return true;
}

bool TOutputFile::Commit() {
  if (FHandle < 0) return false;
  const bool closed = ::close(FHandle) == 0;
  FHandle = -1;
  if (!closed || std::rename(FTemporary.c_str(), FTarget.c_str()) != 0) {
    const int error = errno;
    Discard();
    errno = error;
    return false;
  }
  FTemporary.clear();
  return true;
}

void TOutputFile::Discard() {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  if (!FTemporary.empty()) ::unlink(FTemporary.c_str());
  FTemporary.clear();
}

bool IsSameFile(const std::string& A, const std::string& B) {
  struct stat a {
  }, b{};
  if (::stat(A.c_str(), &a) != 0 || ::stat(B.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

TOutputTarget CheckOutputTarget(const std::string& Input, const std::string& Target) {
  if (IsSameFile(Input, Target)) return TOutputTarget::IsInput;
  struct stat info {};
  if (::stat(Target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return TOutputTarget::IsFolder;
  return TOutputTarget::Writable;
}

}  // namespace velarin
