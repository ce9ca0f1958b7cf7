#include "fifo_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velarin::test {

TFifoReader::TFifoReader(const std::string& Path) {
  if (::mkfifo(Path.c_str(), 0600) != 0) return;
  // Without O_NONBLOCK the open would wait for a writer.
  FHandle = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (FHandle < 0) return;
  FThread = std::thread([this] {
    uint8_t buffer[65536];
    for (;;) {
      pollfd wait{FHandle, POLLIN, 0};
      ::poll(&wait, 1, 20);
      const ssize_t got = ::read(FHandle, buffer, sizeof buffer);
      if (got > 0) {
        FBytes.insert(FBytes.end(), buffer, buffer + got);
        continue;
      }
      // End of file once a writer came and went (hang-up), or, when none
      // came, once the test says the writer is done.
      if (got == 0 && ((wait.revents & POLLHUP) != 0 || FWriterDone)) break;
    }
  });
}

TFifoReader::~TFifoReader() { Finish(); }

std::vector<uint8_t> TFifoReader::Finish() {
  FWriterDone = true;
  if (FThread.joinable()) FThread.join();
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  return FBytes;
}

}  // namespace velarin::test
