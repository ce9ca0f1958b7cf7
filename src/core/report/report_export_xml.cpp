// UTF-8 without a byte-order mark; the module is its numeric flag.
#include "report/module_kinds.h"
#include "report/report_export_text_formats.h"
#include "report/report_text.h"

namespace velarin {
namespace {

std::vector<std::string> Head(const std::string& FileName) {
  return {"<?xml version=\"1.0\" encoding=\"utf-8\"?>",  "<MEDIA_VALIDATION_REPORT>",
          "  <MEDIA_VALIDATION_REPORT_HEADER_SECTION>",  "    <FILE_NAME>" + EscapeMarkup(FileName) + "</FILE_NAME>",
          "  </MEDIA_VALIDATION_REPORT_HEADER_SECTION>", "  <REPORT_SECTION>"};
}

std::vector<std::string> Report(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
                                int32_t StreamID) {
  return {"  <REPORT INDEX=\"" + std::to_string(Index) + "\">",
          "    <MODULE_ID>" + std::to_string(Module) + "</MODULE_ID>",
          "    <STREAM_ID>" + StreamText(StreamID) + "</STREAM_ID>",
          std::string("    <REPORT_TYPE>") + ReportTypeName(ReportType) + "</REPORT_TYPE>",
          "    <REPORT_MESSAGE>" + EscapeMarkup(ReportMessage) + "</REPORT_MESSAGE>",
          "  </REPORT>"};
}

std::vector<std::string> Tail() { return {"  </REPORT_SECTION>", "</MEDIA_VALIDATION_REPORT>"}; }

}  // namespace

const TTextReportLayout kXmlReportLayout = {"TZebReportExportXML", "XML", Head, Report, Tail};

}  // namespace velarin
