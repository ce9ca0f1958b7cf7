// What the user is told when the chosen output file cannot take a command's
// output (see CheckOutputTarget).
#pragma once

#include <string>

namespace velarin {

// "" when Target may take the output of a command that reads Input.
std::string OutputTargetProblem(const std::string& Input, const std::string& Target);

}  // namespace velarin
