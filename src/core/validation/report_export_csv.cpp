#include "validation/report_export_csv.h"

#include "validation/module_kinds.h"
#include "validation/report_text.h"

namespace velarin {

bool TZebReportExportCSV::Begin(const std::string&, const std::string& ReportFileName) {
  return CreateFile(ReportFileName) && Line("#,Module,Stream,Type,Message");
}

bool TZebReportExportCSV::Write(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
                                int32_t StreamID) {
  return Line(std::to_string(Index + 1) + "," + ModuleKindName(static_cast<uint32_t>(Module)) + "," +
              StreamText(StreamID) + "," + ReportTypeName(ReportType) + "," + CsvField(ReportMessage));
}

bool TZebReportExportCSV::End() { return CloseFile(); }

}  // namespace velarin
