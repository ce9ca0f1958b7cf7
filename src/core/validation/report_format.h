// Saving a list of reports: the format a file name asks for, and the writer
// of each format.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "validation/custom_report.h"
#include "report/report_export.h"

namespace velarin {

enum class TReportFormat { XML, CSV, TXT, HTML, PDF };

// By the extension, in any case: .csv, .xml, .pdf, .html, .htm or .txt;
// nothing for any other extension or none.
std::optional<TReportFormat> KnownReportFormat(const std::string& ReportFileName);
// The extensions KnownReportFormat knows, for a message: ".csv, .xml, ..., .txt".
std::string KnownReportExtensions();
// As KnownReportFormat; an unknown extension is plain text, as the window
// writes it.
TReportFormat ReportFormatFromFileName(const std::string& ReportFileName);
// "XML", "CSV", "TXT", "HTML" or "PDF".
const char* ReportFormatName(TReportFormat Format);
std::unique_ptr<TZebReportExport> MakeReportExport(TReportFormat Format);

enum class TReportWriteResult {
  Written,
  NotOpened,   // the file exists (and was not to be replaced) or cannot be created
  NotWritten,  // opened, but the report could not be completed; nothing changed
};

// Writes Reports for the validated MediaFileName to ReportFileName, an
// existing file only when Existing allows it; every failure is logged.
TReportWriteResult WriteReport(TReportFormat Format, const std::string& MediaFileName,
                               const std::string& ReportFileName, const std::vector<TCustomReport>& Reports,
                               TExistingReport Existing);
// Writes Reports to the new file ReportFileName; false when the file exists
// or cannot be written.
bool SaveReport(TReportFormat Format, const std::string& MediaFileName, const std::string& ReportFileName,
                const std::vector<TCustomReport>& Reports);

}  // namespace velarin
