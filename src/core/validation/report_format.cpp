#include "validation/report_format.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "log.h"
#include "report/report_export_pdf.h"
#include "report/report_export_text_formats.h"

namespace velarin {
namespace {

struct TFormatEntry {
  const char* Extension;
  TReportFormat Format;
};
constexpr TFormatEntry kByExtension[] = {{".csv", TReportFormat::CSV},  {".xml", TReportFormat::XML},
                                         {".pdf", TReportFormat::PDF},  {".html", TReportFormat::HTML},
                                         {".htm", TReportFormat::HTML}, {".txt", TReportFormat::TXT}};

}  // namespace

std::optional<TReportFormat> KnownReportFormat(const std::string& ReportFileName) {
  std::string extension = std::filesystem::path(ReportFileName).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  for (const TFormatEntry& entry : kByExtension)
    if (extension == entry.Extension) return entry.Format;
  return std::nullopt;
}

std::string KnownReportExtensions() {
  std::string text;
  for (const TFormatEntry& entry : kByExtension) text += (text.empty() ? "" : ", ") + std::string(entry.Extension);
  return text;
}

TReportFormat ReportFormatFromFileName(const std::string& ReportFileName) {
  return KnownReportFormat(ReportFileName).value_or(TReportFormat::TXT);
}

const char* ReportFormatName(TReportFormat Format) {
  static constexpr const char* kNames[] = {"XML", "CSV", "TXT", "HTML", "PDF"};
  return kNames[static_cast<int>(Format)];
}

std::unique_ptr<TZebReportExport> MakeReportExport(TReportFormat Format) {
  switch (Format) {
    case TReportFormat::XML:
      return std::make_unique<TZebReportExportXML>();
    case TReportFormat::CSV:
      return std::make_unique<TZebReportExportCSV>();
    case TReportFormat::TXT:
      return std::make_unique<TZebReportExportTXT>();
    case TReportFormat::HTML:
      return std::make_unique<TZebReportExportHTML>();
    case TReportFormat::PDF:
      return std::make_unique<TZebReportExportPDF>();
  }
  return nullptr;
}

TReportWriteResult WriteReport(TReportFormat Format, const std::string& MediaFileName,
                               const std::string& ReportFileName, const std::vector<TCustomReport>& Reports,
                               TExistingReport Existing) {
  try {
    const std::unique_ptr<TZebReportExport> exporter = MakeReportExport(Format);
    if (!exporter->OpenReportExport(MediaFileName, ReportFileName, Existing)) return TReportWriteResult::NotOpened;
    // A report that failed leaves the exporter broken, so the close below
    // completes nothing; the rest need not be tried.
    for (const TCustomReport& report : Reports)
      if (!exporter->AddReport(report.Module, report.ReportType, report.ReportMessage, report.StreamID)) break;
    return exporter->CloseReportExport() ? TReportWriteResult::Written : TReportWriteResult::NotWritten;
  } catch (...) {
    Log(std::string("Error in TMediaValidationForm.SaveReport") + ReportFormatName(Format) + " call...");
    return TReportWriteResult::NotWritten;
  }
}

bool SaveReport(TReportFormat Format, const std::string& MediaFileName, const std::string& ReportFileName,
                const std::vector<TCustomReport>& Reports) {
  return WriteReport(Format, MediaFileName, ReportFileName, Reports, TExistingReport::Refuse) ==
         TReportWriteResult::Written;
}

}  // namespace velarin
