// Catches the log lines of a scope (and keeps them off standard error), so a
// test can check the exact lines an operation logs.
#pragma once

#include <string>
#include <vector>

#include "log.h"

namespace velarin::test {

class TLogCapture {
 public:
  TLogCapture() : FPrevious(SetLogSink([this](const std::string& line) { Lines.push_back(line); })) {
    FPreviousStderr = SetLogToStderr(false);
  }
  ~TLogCapture() {
    SetLogSink(FPrevious);
    SetLogToStderr(FPreviousStderr);
  }
  std::vector<std::string> Lines;

 private:
  TLogSink FPrevious;
  bool FPreviousStderr = true;
};

}  // namespace velarin::test
