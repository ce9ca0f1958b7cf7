/*
 * Counts the entries of /proc/self/task, one per thread of the process, and polls every
 * millisecond until only one thread remains or two seconds pass.
 */
#include "last_thread.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace velarin::test {
namespace {

int ThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

}  // namespace

void WaitToBeTheLastThread() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (ThreadCount() > 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace velarin::test
