#include "tools/output_target_problem.h"

#include <sys/stat.h>

namespace velarin {

std::string OutputTargetProblem(TOutputTarget Check, const std::string& Target) {
  switch (Check) {
    case TOutputTarget::IsInput:
      return "The file " + Target + " is the open stream itself. Choose another name for the output file.";
    case TOutputTarget::IsFolder:
      return "The file " + Target + " is a folder. Choose another name for the output file.";
    case TOutputTarget::Writable:
      break;
  }
  return {};
}

bool ConfirmChosenOutput(const std::string& Input, const std::string& Target, const TOutputRefusal& Refusal,
                         const std::function<bool(const std::string&)>& AskOkCancel,
                         const std::function<void(const std::string&)>& ShowError) {
  const TOutputTarget check = CheckOutputTarget(Input, Target);
  if (check != TOutputTarget::Writable) {
    if (const std::string refusal = Refusal(check); !refusal.empty()) {
      ShowError(refusal);
      return false;
    }
  }
  struct stat info {};
  if (::lstat(Target.c_str(), &info) != 0) return true;
  std::string question = kReplaceQuestion;
  question.replace(question.find("%s"), 2, Target);
  return AskOkCancel(question);
}

}  // namespace velarin
