#include "report/maker.h"
#include "report/module_kinds.h"
#include "report/report_export_text_formats.h"
#include "report/report_text.h"

namespace velarin {
namespace {

// The table styles: blue rows, pink error rows (b), yellow warning rows (c).
std::string TableStyle(char Id, const char* Width, const char* Cell, const char* Hover) {
  const std::string id = std::string("#box-table-") + Id;
  return std::string("    <style type=\"text/css\">") + id +
         "{font-family:\"Lucida Sans Unicode\", \"Lucida Grande\", Sans-Serif;font-size:11px;" + Width +
         "text-align:left;border-collapse:collapse;margin:20px;}" + id +
         " th{font-size:12px;font-weight:normal;background:#b9c9fe;border-top:4px solid #aabcfe;border-bottom:1px "
         "solid #fff;color:#039;padding:8px;}" +
         id + " td{background:" + Cell + ";border-bottom:1px solid #fff;color:#669;border-top:1px solid " +
         "transparent;padding:8px;}" + id + " tr:hover td{background:" + Hover + ";color:#339;}</style>";
}

std::string TextStyle(const char* Class, const char* Size) {
  return std::string("    <style type=\"text/css\">.") + Class +
         " { color: #039;font-family:\"Lucida Sans Unicode\", \"Lucida Grande\", Sans-Serif;font-size:" + Size +
         ";padding:16px; }</style>";
}

// Text of the file or of a report in the page's code page.
std::string PageText(const std::string& Text) { return ToWindows1251(EscapeMarkup(Text)); }

std::vector<std::string> Head(const std::string& FileName) {
  return {
      "<HTML>",
      "  <HEAD>",
      "    <META Http-Equiv=\"Content-Type\" Content=\"text/html; charset=windows-1251\">",
      "  </HEAD>",
      "  <BODY>",
      "    <TABLE width=\"100%\">",
      "      <TR>",
      "        <TD align=\"left\">",
      std::string("          <A HREF=\"") + kMakerWebLink + "\">" + kMakerName + "</A>",
      "        </TD>",
      "      </TR>",
      "    </TABLE>",
      TableStyle('a', "width:90%;", "#e8edff", "#d0dafd"),
      TableStyle('b', "", "#ffe8ed", "#fdd0da"),
      TableStyle('c', "", "#ffffbd", "#fdfdad"),
      TextStyle("header-color", "24px"),
      TextStyle("footer-color", "14px"),
      "",
      "    <TABLE width=\"100%\">",
      "      <TR>",
      "        <TD align=\"center\"><span class=\"header-color\" align=\"center\">Media Validation Report</span></TD>",
      "      </TR>",
      "    </TABLE>",
      "    </BR>",
      "    <span class=\"header-color\">File: " + PageText(FileName) + "</span>",
      "    <TABLE id=\"box-table-a\">",
      "      <THEAD>",
      "        <TR>",
      "          <TH SCOPE=\"col\" align=\"left\">#</TH>",
      "          <TH SCOPE=\"col\" align=\"left\">Module</TH>",
      "          <TH SCOPE=\"col\" align=\"left\">Stream</TH>",
      "          <TH SCOPE=\"col\" align=\"left\">Type</TH>",
      "          <TH SCOPE=\"col\" align=\"left\">Message</TH>",
      "        </TR>",
      "      </THEAD>",
      "      <TBODY>"};
}

// Warnings take the yellow rows, errors the pink ones.
std::vector<std::string> Report(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
                                int32_t StreamID) {
  const char* row = ReportType == kReportWarning ? "        <TR id=\"box-table-c\">"
                    : ReportType == kReportError ? "        <TR id=\"box-table-b\">"
                                                 : "        <TR>";
  return {std::string(row) + "<TD>" + std::to_string(Index + 1) + "</TD>" + " <TD>" +
          ModuleKindName(static_cast<uint32_t>(Module)) + "</TD>" + " <TD>" + StreamText(StreamID) + "</TD>" + " <TD>" +
          ReportTypeName(ReportType) + "</TD>" + " <TD>" + PageText(ReportMessage) + "</TD></TR>"};
}

std::vector<std::string> Tail() {
  return {"      </TBODY>",
          "    </TABLE>",
          "    <TABLE width=\"90%\">",
          "      <TR>",
          "        <TD align=\"center\">",
          std::string("          <span class=\"footer-color\">") + kMakerName + " - <A HREF=\"" + kMakerWebLink +
              "\">" + kMakerWebAddress + "</A> - <A HREF=\"mailto:" + kMakerMail + "\">" + kMakerMail + "</A> - Tel. " +
              kMakerTelephone + "</span>",
          "        </TD>",
          "      </TR>",
          "    </TABLE>",
          "  </BODY>",
          "</HTML>"};
}

}  // namespace

const TTextReportLayout kHtmlReportLayout = {"TZebReportExportHTML", "HTML", Head, Report, Tail};

}  // namespace velarin
