// Saving a report over a file that may exist: the old file stays until the
// new report is complete, so a failed save leaves it as it was.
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
