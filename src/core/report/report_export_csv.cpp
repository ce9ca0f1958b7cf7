#include "report/module_kinds.h"
#include "report/report_export_text_formats.h"
#include "report/report_text.h"

namespace velarin {
namespace {

std::vector<std::string> Head(const std::string&) { return {"#,Module,Stream,Type,Message"}; }

std::vector<std::string> Report(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
                                int32_t StreamID) {
  return {std::to_string(Index + 1) + "," + ModuleKindName(static_cast<uint32_t>(Module)) + "," + StreamText(StreamID) +
          "," + ReportTypeName(ReportType) + "," + CsvField(ReportMessage)};
}

std::vector<std::string> Tail() { return {}; }

}  // namespace

const TTextReportLayout kCsvReportLayout = {"TZebReportExportCSV", "CSV", Head, Report, Tail};

}  // namespace velarin
