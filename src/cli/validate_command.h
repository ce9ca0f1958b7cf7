// velarin-cli validate: the validation modules run over a file as the
// "Media Validation" window runs them, their reports printed as a table and,
// when asked, saved as a report file.
#pragma once

#include "cli_options.h"

namespace velarin::cli {

// 0 without error reports, 1 with error reports, 2 when the file could not
// be validated (no module, unreadable file, bad option, report not written).
int RunValidate(const TOptions& Options);

}  // namespace velarin::cli
