#include "validation/report_export_xml.h"

#include "validation/module_kinds.h"
#include "validation/report_text.h"

namespace velarin {

// UTF-8 without a byte-order mark; the module is its numeric flag.
bool TZebReportExportXML::Begin(const std::string& FileName, const std::string& ReportFileName) {
  return CreateFile(ReportFileName) && Line("<?xml version=\"1.0\" encoding=\"utf-8\"?>") &&
         Line("<MEDIA_VALIDATION_REPORT>") && Line("  <MEDIA_VALIDATION_REPORT_HEADER_SECTION>") &&
         Line("    <FILE_NAME>" + EscapeMarkup(FileName) + "</FILE_NAME>") &&
         Line("  </MEDIA_VALIDATION_REPORT_HEADER_SECTION>") && Line("  <REPORT_SECTION>");
}

bool TZebReportExportXML::Write(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
                                int32_t StreamID) {
  return Line("  <REPORT INDEX=\"" + std::to_string(Index) + "\">") &&
         Line("    <MODULE_ID>" + std::to_string(Module) + "</MODULE_ID>") &&
         Line("    <STREAM_ID>" + StreamText(StreamID) + "</STREAM_ID>") &&
         Line(std::string("    <REPORT_TYPE>") + ReportTypeName(ReportType) + "</REPORT_TYPE>") &&
         Line("    <REPORT_MESSAGE>" + EscapeMarkup(ReportMessage) + "</REPORT_MESSAGE>") && Line("  </REPORT>");
}

bool TZebReportExportXML::End() {
  const bool written = Line("  </REPORT_SECTION>") && Line("</MEDIA_VALIDATION_REPORT>");
  return CloseFile() && written;
}

}  // namespace velarin
