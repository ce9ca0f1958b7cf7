#include "validation/report_rows.h"

#include "report/module_kinds.h"

namespace velarin {
namespace {

struct TColumn {
  const char* Caption;
  int Width;
};
constexpr TColumn kColumns[kReportColumnCount] = {
    {"#", 0}, {"Module", 160}, {"Stream", 0}, {"Type", 60}, {"Message", 460}};

struct TTypeStyle {
  const char* TypeText;
  TReportRowStyle Style;
};
constexpr TTypeStyle kTypeStyles[] = {
    {"Info", {true, 0xFFF7F7, TReportIcon::Info}},
    {"Error", {true, 0xCCCCFF, TReportIcon::Error}},
    {"Warning", {true, 0xCCFFFF, TReportIcon::Warning}},
};

}  // namespace

const char* ReportColumnCaption(int Column) {
  return Column >= 0 && Column < kReportColumnCount ? kColumns[Column].Caption : "";
}

int ReportColumnWidth(int Column) { return Column >= 0 && Column < kReportColumnCount ? kColumns[Column].Width : 0; }

std::array<std::string, kReportColumnCount> ReportRowTexts(size_t Position, const TCustomReport& Report) {
  return {std::to_string(Position), ModuleKindName(static_cast<uint32_t>(Report.Module)), StreamText(Report.StreamID),
          ReportTypeName(Report.ReportType), Report.ReportMessage};
}

TReportRowStyle ReportRowStyle(const std::string& TypeText) {
  for (const TTypeStyle& entry : kTypeStyles)
    if (TypeText == entry.TypeText) return entry.Style;
  return {};
}

void TReportCounts::Count(int32_t ReportType) {
  if (ReportType == kReportInfo) ++Infos;
  if (ReportType == kReportWarning) ++Warnings;
  if (ReportType == kReportError) ++Errors;
}

}  // namespace velarin
