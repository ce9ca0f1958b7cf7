// The command-line program as the tests run it: its exit status and what it
// wrote to standard output and standard error together.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"

namespace velarin::test {

struct TCliRun {
  int Status = -1;
  std::string Said;
};

// VELARIN_CLI_PATH is the program the test target was built with.
inline TCliRun Cli(const std::string& Arguments) {
  TCliRun run;
  run.Status = RunCommand(std::string(VELARIN_CLI_PATH) + " " + Arguments + " 2>&1", &run.Said);
  return run;
}

inline std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace velarin::test
