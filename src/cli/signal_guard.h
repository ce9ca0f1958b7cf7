// SIGINT, SIGTERM and SIGHUP while a command writes a file: the job stops at
// its next piece, its temporary file is removed, and the signal then ends the
// process as it would have.
#pragma once

#include <signal.h>

#include <array>

namespace velarin::cli {

class TSignalGuard {
 public:
  TSignalGuard();
  ~TSignalGuard();
  TSignalGuard(const TSignalGuard&) = delete;
  TSignalGuard& operator=(const TSignalGuard&) = delete;

  // True once one of the signals arrived while a guard was in place.
  static bool Raised();
  // Ends the process by the signal that stopped the job.
  [[noreturn]] static void Reraise();

 private:
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, 3> FPrevious{};
};

}  // namespace velarin::cli
