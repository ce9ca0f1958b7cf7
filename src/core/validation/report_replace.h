// Saving a report over a file that may exist: the new report is written in
// full under a temporary name in the same folder, and only then takes the
// place of the old file, so a failed save leaves the old file as it was.
#pragma once

#include <string>
#include <vector>

#include "validation/custom_report.h"
#include "validation/report_format.h"

namespace velarin {

enum class TReportSaveResult {
  Saved,
  CannotReplace,  // the old file is there and cannot be taken away
  Failed,         // the report could not be written (nothing changed)
};

// The name the save dialog proposes: the validated file's with ".html" for its extension.
std::string ProposedReportFileName(const std::string& MediaFileName);

TReportSaveResult SaveReportReplacing(TReportFormat Format, const std::string& MediaFileName,
                                      const std::string& ReportFileName, const std::vector<TCustomReport>& Reports);

}  // namespace velarin
