#include "tools/output_target_problem.h"

#include "tools/output_file.h"

namespace velarin {

std::string OutputTargetProblem(const std::string& Input, const std::string& Target) {
  switch (CheckOutputTarget(Input, Target)) {
    case TOutputTarget::IsInput:
      return "The file " + Target + " is the open stream itself. Choose another name for the output file.";
    case TOutputTarget::IsFolder:
      return "The file " + Target + " is a folder. Choose another name for the output file.";
    case TOutputTarget::Writable:
      break;
  }
  return {};
}

}  // namespace velarin
