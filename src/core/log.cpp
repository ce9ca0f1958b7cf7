#include "log.h"

#include <cstdio>
#include <mutex>

namespace velarin {
namespace {
std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}
TLogSink& Sink() {
  static TLogSink sink;
  return sink;
}
bool& ToStderr() {
  static bool enabled = true;
  return enabled;
}
}  // namespace

void Log(std::string_view line) {
  std::lock_guard lock(LogMutex());
  if (ToStderr()) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  if (Sink()) Sink()(std::string(line));
}

TLogSink SetLogSink(TLogSink sink) {
  std::lock_guard lock(LogMutex());
  std::swap(Sink(), sink);
  return sink;
}

bool SetLogToStderr(bool enabled) {
  std::lock_guard lock(LogMutex());
  std::swap(ToStderr(), enabled);
  return enabled;
}

}  // namespace velarin
