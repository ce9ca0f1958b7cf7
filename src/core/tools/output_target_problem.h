// What the user is told and asked about the file chosen for a command's
// output (see CheckOutputTarget). Every command that writes a chosen file
// asks through ConfirmChosenOutput.
#pragma once

#include <functional>
#include <string>

#include "io/output_file.h"

namespace velarin {

// Why Target cannot take a command's output, for the kind Check found; ""
// when it is writable.
std::string OutputTargetProblem(TOutputTarget Check, const std::string& Target);
// "" when Target may take the output of a command that reads Input.
inline std::string OutputTargetProblem(const std::string& Input, const std::string& Target) {
  return OutputTargetProblem(CheckOutputTarget(Input, Target), Target);
}

constexpr const char* kReplaceQuestion = "The file %s already exists. Do you want to replace it?";

// Why a command refuses a target of the given kind, in its own words; ""
// lets the target through to the question.
using TOutputRefusal = std::function<std::string(TOutputTarget Check)>;

// Refuses Target when Refusal has a text for it (ShowError shows it); an
// existing Target (a link too, even one that names nothing yet) is taken only
// when AskOkCancel answers OK to kReplaceQuestion. Nothing is deleted here:
// an existing file is replaced once its successor is complete. True when
// Target may be written.
bool ConfirmChosenOutput(const std::string& Input, const std::string& Target, const TOutputRefusal& Refusal,
                         const std::function<bool(const std::string&)>& AskOkCancel,
                         const std::function<void(const std::string&)>& ShowError);

}  // namespace velarin
