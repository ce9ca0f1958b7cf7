// The report files written as text: XML, CSV, plain text and HTML. Each
// format is a layout (head, report lines, tail) in a file of its own.
#pragma once

#include "report/report_export.h"

namespace velarin {

extern const TTextReportLayout kXmlReportLayout;
extern const TTextReportLayout kCsvReportLayout;
extern const TTextReportLayout kTxtReportLayout;
extern const TTextReportLayout kHtmlReportLayout;

struct TZebReportExportXML : TTextReportExport {
  TZebReportExportXML() : TTextReportExport(kXmlReportLayout) {}
};
struct TZebReportExportCSV : TTextReportExport {
  TZebReportExportCSV() : TTextReportExport(kCsvReportLayout) {}
};
struct TZebReportExportTXT : TTextReportExport {
  TZebReportExportTXT() : TTextReportExport(kTxtReportLayout) {}
};
struct TZebReportExportHTML : TTextReportExport {
  TZebReportExportHTML() : TTextReportExport(kHtmlReportLayout) {}
};

}  // namespace velarin
