// The reading end of a FIFO, held open from the start and read on a thread
// of its own, so that a writer in the test's own process neither waits for a
// reader nor fills the pipe. A writer that never opens the FIFO (because it
// replaced it by a file) leaves the reader with nothing, and Finish still
// returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace velarin::test {

class TFifoReader {
 public:
  // Creates the FIFO at Path and opens its reading end.
  explicit TFifoReader(const std::string& Path);
  ~TFifoReader();
  TFifoReader(const TFifoReader&) = delete;
  TFifoReader& operator=(const TFifoReader&) = delete;
  bool IsOpen() const { return FHandle >= 0; }
  // Call once the writer is done: every byte it wrote.
  std::vector<uint8_t> Finish();

 private:
  int FHandle = -1;
  std::atomic<bool> FWriterDone{false};
  std::vector<uint8_t> FBytes;
  std::thread FThread;
};

}  // namespace velarin::test
