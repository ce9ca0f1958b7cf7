// The output file of a command: never the input itself, never a folder,
// written under a temporary name and renamed once complete.
#pragma once

#include <string>

#include "io/output_file.h"

namespace velarin::cli {

// False with a message when Target is the input or a folder.
bool AcceptOutputTarget(const std::string& Input, const std::string& Target);
// Creates Out's temporary file for Target; false with a message when Target
// is the input, a folder, or cannot be written.
bool CreateOutput(const std::string& Input, const std::string& Target, TOutputFile& Out);
// Renames the complete output to Target; false with a message when it fails.
bool CommitOutput(TOutputFile& Out, const std::string& Target);

}  // namespace velarin::cli
