#include "signal_guard.h"

#include <csignal>
#include <cstdlib>

namespace velarin::cli {
namespace {

volatile std::sig_atomic_t gSignal = 0;

extern "C" void NoteSignal(int Signal) { gSignal = Signal; }

}  // namespace

TSignalGuard::TSignalGuard() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &FPrevious[i]);
}

TSignalGuard::~TSignalGuard() {
  for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &FPrevious[i], nullptr);
}

bool TSignalGuard::Raised() { return gSignal != 0; }

void TSignalGuard::Reraise() {
  const int signal = gSignal;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace velarin::cli
