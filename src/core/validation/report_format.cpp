#include "validation/report_format.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include "log.h"
#include "validation/report_export_pdf.h"
#include "validation/report_export_text_formats.h"

namespace velarin {
namespace {

struct TFormatEntry {
  const char* Extension;
  TReportFormat Format;
};
constexpr TFormatEntry kByExtension[] = {{".csv", TReportFormat::CSV},
                                         {".xml", TReportFormat::XML},
                                         {".pdf", TReportFormat::PDF},
                                         {".html", TReportFormat::HTML},
                                         {".htm", TReportFormat::HTML}};

}  // namespace

TReportFormat ReportFormatFromFileName(const std::string& ReportFileName) {
  std::string extension = std::filesystem::path(ReportFileName).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  for (const TFormatEntry& entry : kByExtension)
    if (extension == entry.Extension) return entry.Format;
  return TReportFormat::TXT;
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

bool SaveReport(TReportFormat Format, const std::string& MediaFileName, const std::string& ReportFileName,
                const std::vector<TCustomReport>& Reports) {
  try {
    const std::unique_ptr<TZebReportExport> exporter = MakeReportExport(Format);
    if (!exporter->OpenReportExport(MediaFileName, ReportFileName)) return false;
    bool written = true;
    for (const TCustomReport& report : Reports)
      written = exporter->AddReport(report.Module, report.ReportType, report.ReportMessage, report.StreamID) && written;
    return exporter->CloseReportExport() && written;
  } catch (const std::exception&) {
    Log(std::string("Error in TMediaValidationForm.SaveReport") + ReportFormatName(Format) + " call...");
    return false;
  }
}

}  // namespace velarin
