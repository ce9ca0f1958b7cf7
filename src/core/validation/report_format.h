// Saving a list of reports: the format a file name asks for, and the writer
// of each format.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "validation/custom_report.h"
#include "validation/report_export.h"

namespace velarin {

enum class TReportFormat { XML, CSV, TXT, HTML, PDF };

// By the extension, in any case: .csv, .xml, .pdf, .html or .htm; anything
// else is plain text.
TReportFormat ReportFormatFromFileName(const std::string& ReportFileName);
// "XML", "CSV", "TXT", "HTML" or "PDF".
const char* ReportFormatName(TReportFormat Format);
std::unique_ptr<TZebReportExport> MakeReportExport(TReportFormat Format);

// Writes Reports for the validated MediaFileName to the new file
// ReportFileName; false (logged) when the file exists or cannot be written.
bool SaveReport(TReportFormat Format, const std::string& MediaFileName, const std::string& ReportFileName,
                const std::vector<TCustomReport>& Reports);

}  // namespace velarin
