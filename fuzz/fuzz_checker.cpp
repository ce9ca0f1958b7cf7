// Random bytes as a stream file for the conformance checker, with the first
// byte choosing the check groups. Nothing may crash, hang or overflow, and
// every finding must be sound: a report type of 1 to 3, a clause, an offset
// inside the file and a frame index that is not negative.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "checker/check_message.h"
#include "checker/stream_checker.h"

namespace {

int MemoryFile() {
  static const int fd = memfd_create("velarin_fuzz_checker", 0);
  return fd;
}

struct TSoundFindings : velarin::TCheckSink {
  int64_t FileSize = 0;
  void OnMessage(const velarin::TCheckMessage& Message) override {
    const int32_t type = static_cast<int32_t>(Message.Type);
    if (type < 1 || type > 3 || Message.Clause.empty() || Message.Text.empty()) std::abort();
    if (Message.Offset < 0 || Message.Offset > FileSize || Message.Frame < 0) std::abort();
    if (velarin::FormatCheckMessage(Message).rfind("0x", 0) != 0) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Most runs with every group; the rest with the groups the byte names.
  const uint32_t groups = data[0] >= 0x80 ? velarin::kAllCheckGroups : data[0];
  ++data, --size;
  const int fd = MemoryFile();
  if (fd < 0 || ::ftruncate(fd, 0) != 0) std::abort();
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  TSoundFindings findings;
  findings.FileSize = static_cast<int64_t>(size);
  velarin::TStreamChecker checker("/proc/self/fd/" + std::to_string(fd), groups, findings);
  std::atomic<bool> stop{false};
  if (!checker.Run(stop) || checker.Progress() != 100) std::abort();
  return 0;
}
