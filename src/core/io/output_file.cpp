#include "io/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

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

// The path a chain of symbolic links starting at Path ends at, whether that
// file exists or not (a dangling link names the file to create); "" with
// errno set when the chain cannot be read or loops. The kernel gives up
// after 40 links, and so does this.
std::string FollowLinks(std::string Path) {
  std::vector<char> link(PATH_MAX);
  for (int hop = 0; hop <= 40; ++hop) {
    struct stat info {};
    if (::lstat(Path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return Path;
    const ssize_t got = ::readlink(Path.c_str(), link.data(), link.size());
    if (got <= 0 || static_cast<size_t>(got) >= link.size()) {
      if (got >= 0) errno = got == 0 ? ENOENT : ENAMETOOLONG;
      return {};
    }
    const std::string to(link.data(), static_cast<size_t>(got));
    // A relative link is relative to the folder holding it.
    const size_t slash = Path.rfind('/');
    Path = to.front() == '/' || slash == std::string::npos ? to : Path.substr(0, slash + 1) + to;
  }
  errno = ELOOP;
  return {};
}

// A FIFO whose reader has gone answers a write with SIGPIPE, whose default
// action ends the process: the window and the command line both rather
// report the failed write. The signal is held back for this thread during
// the write and taken away when the write raised it.
ssize_t WriteWithoutSigpipe(int Handle, const uint8_t* Data, size_t Count) {
  sigset_t pipe, pending, previous;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  if (!alreadyPending) pthread_sigmask(SIG_BLOCK, &pipe, &previous);
  const ssize_t put = ::write(Handle, Data, Count);
  const int error = errno;
  if (!alreadyPending) {
    if (put < 0 && error == EPIPE) {
      const timespec now{};
      while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  errno = error;
  return put;
}

}  // namespace

bool TOutputFile::Create(const std::string& Target) {
  Discard();
  const std::string target = Target.empty() ? Target : FollowLinks(Target);
  if (target.empty()) {
    if (Target.empty()) errno = ENOENT;
    return false;
  }
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists && S_ISDIR(existing.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    // No O_CREAT and no O_TRUNC: a FIFO or a device is written as it is.
    const int handle = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) return false;
    struct stat opened {};
    if (::fstat(handle, &opened) != 0 || S_ISREG(opened.st_mode)) {
      // A regular file took the name since: it must not be written over in place.
      ::close(handle);
      errno = EAGAIN;
      return false;
    }
    FHandle = handle;
    FTarget = target;
    FWritten = 0;
    return true;
  }
  // A file the user may not write is not replaced either, as with cp.
  if (exists && ::access(target.c_str(), W_OK) != 0) return false;

  const std::filesystem::path path(target);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() + "/" : "";
  static std::atomic<unsigned> counter{0};
  // O_EXCL with a name no other process or call uses. A new file gets mode
  // 0666 less the umask, as any file the user creates; a replacement starts
  // private and takes the old file's owner, group and mode before it takes
  // its name.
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
    const std::string name = folder + "." + CutName(path.filename().string(), nameMax - suffix.size() - 1) + suffix;
    const int handle = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (handle < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (exists) {
      // Only root may give a file away; a member of the old group may still keep it.
      if (::fchown(handle, existing.st_uid, existing.st_gid) != 0)
        (void)::fchown(handle, static_cast<uid_t>(-1), existing.st_gid);
      if (::fchmod(handle, existing.st_mode & 07777) != 0) {
        const int error = errno;
        ::close(handle);
        ::unlink(name.c_str());
        errno = error;
        return false;
      }
    }
    FHandle = handle;
    FTarget = target;
    FTemporary = name;
    FWritten = 0;
    return true;
  }
  return false;
}

bool TOutputFile::Write(const uint8_t* Data, int64_t Count) {
  if (FHandle < 0 || Count < 0) return false;
  const bool direct = FTemporary.empty();
  int64_t total = 0;
  while (total < Count) {
    const auto left = static_cast<size_t>(Count - total);
    const ssize_t put =
        direct ? WriteWithoutSigpipe(FHandle, Data + total, left) : ::write(FHandle, Data + total, left);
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
  if (closed && (FTemporary.empty() || std::rename(FTemporary.c_str(), FTarget.c_str()) == 0)) {
    FTemporary.clear();
    return true;
  }
  const int error = errno;
  Discard();
  errno = error;
  return false;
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
