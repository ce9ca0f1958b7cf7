#include "output_target.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velarin::cli {

bool AcceptOutputTarget(const std::string& Input, const std::string& Target) {
  switch (CheckOutputTarget(Input, Target)) {
    case TOutputTarget::IsInput:
      std::fprintf(stderr, "velarin-cli: %s is the input file itself; choose another output file\n", Target.c_str());
      return false;
    case TOutputTarget::IsFolder:
      std::fprintf(stderr, "velarin-cli: %s is a folder\n", Target.c_str());
      return false;
    case TOutputTarget::Writable:
      break;
  }
  return true;
}

bool CreateOutput(const std::string& Input, const std::string& Target, TOutputFile& Out) {
  if (!AcceptOutputTarget(Input, Target)) return false;
  if (!Out.Create(Target)) {
    std::fprintf(stderr, "velarin-cli: cannot write %s: %s\n", Target.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

bool CommitOutput(TOutputFile& Out, const std::string& Target) {
  if (Out.Commit()) return true;
  std::fprintf(stderr, "velarin-cli: cannot write %s: %s\n", Target.c_str(), std::strerror(errno));
  return false;
}

}  // namespace velarin::cli
