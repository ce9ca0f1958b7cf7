// What the report list of the validation window shows for each report: the
// texts of its five columns, the row's background and icon by its type, and
// the running counts of infos, warnings and errors.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "validation/custom_report.h"

namespace velarin {

enum TReportColumn {
  kReportColumnNumber,
  kReportColumnModule,
  kReportColumnStream,
  kReportColumnType,
  kReportColumnMessage,
  kReportColumnCount
};

// "#", "Module", "Stream", "Type", "Message".
const char* ReportColumnCaption(int Column);
// The column widths the list starts with (0: as its caption needs).
int ReportColumnWidth(int Column);

// Position counted from 1, the kind name, the stream text, the type name and the message.
std::array<std::string, kReportColumnCount> ReportRowTexts(size_t Position, const TCustomReport& Report);

enum class TReportIcon { None, Info, Warning, Error };
struct TReportRowStyle {
  bool Coloured = false;    // false: the row is drawn as the list draws any row
  uint32_t Background = 0;  // 0x00BBGGRR
  TReportIcon Icon = TReportIcon::None;
};
// By the text of the row's "Type" column.
TReportRowStyle ReportRowStyle(const std::string& TypeText);

struct TReportCounts {
  int Infos = 0;
  int Warnings = 0;
  int Errors = 0;
  void Count(int32_t ReportType);
};

}  // namespace velarin
