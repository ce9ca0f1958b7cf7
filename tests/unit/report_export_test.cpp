// The report files: the exact lines of XML, CSV, TXT and HTML for reports that
// touch every rule (no stream, markup characters, long and comma-holding
// messages, unknown kinds and types, names outside windows-1251), the rules
// the writers share, and the PDF read back with the PDF tools.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "fixtures.h"
#include "log.h"
#include "log_capture.h"
#include "report/module_kinds.h"
#include "report/report_export_pdf.h"
#include "report/report_export_text_formats.h"
#include "validation/report_format.h"

namespace velarin {
namespace {
namespace fs = std::filesystem;

std::string ReadText(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string CrLf(const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines) text += line + "\r\n";
  return text;
}

// The media file: markup characters, a Cyrillic letter (in windows-1251) and
// two CJK characters (not in it).
const std::string kMediaFile = "/streams/a<b>&c \xD0\x96 \xE6\x97\xA5\xE6\x9C\xAC.264";
const std::vector<TCustomReport> kReports = {
    {0x200, kReportInfo, "Profile: Main, Level: 3.1", -1},
    {0x200, kReportWarning, "0x0000000000000010 frame 0: x < 3 & y > 4 (7.4.2.1)", 0},
    {0x200, kReportError, "A message, with a comma and a \"quote\", longer than fifty characters", 12},
    {0, kReportNone, "host", -5},
    {0x7, 9, "\xD0\x96 unknown", 3},
};

TEST(ReportExport, XmlIsExactlyTheFormatsLines) {
  const fs::path out = test::FreshFolder("xml") / "report.xml";
  ASSERT_TRUE(SaveReport(TReportFormat::XML, kMediaFile, out, kReports));
  EXPECT_EQ(ReadText(out),
            CrLf({"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                  "<MEDIA_VALIDATION_REPORT>",
                  "  <MEDIA_VALIDATION_REPORT_HEADER_SECTION>",
                  "    <FILE_NAME>/streams/a&lt;b&gt;&amp;c \xD0\x96 \xE6\x97\xA5\xE6\x9C\xAC.264</FILE_NAME>",
                  "  </MEDIA_VALIDATION_REPORT_HEADER_SECTION>",
                  "  <REPORT_SECTION>",
                  "  <REPORT INDEX=\"0\">",
                  "    <MODULE_ID>512</MODULE_ID>",
                  "    <STREAM_ID></STREAM_ID>",
                  "    <REPORT_TYPE>Info</REPORT_TYPE>",
                  "    <REPORT_MESSAGE>Profile: Main, Level: 3.1</REPORT_MESSAGE>",
                  "  </REPORT>",
                  "  <REPORT INDEX=\"1\">",
                  "    <MODULE_ID>512</MODULE_ID>",
                  "    <STREAM_ID>0</STREAM_ID>",
                  "    <REPORT_TYPE>Warning</REPORT_TYPE>",
                  "    <REPORT_MESSAGE>0x0000000000000010 frame 0: x &lt; 3 &amp; y &gt; 4 (7.4.2.1)</REPORT_MESSAGE>",
                  "  </REPORT>",
                  "  <REPORT INDEX=\"2\">",
                  "    <MODULE_ID>512</MODULE_ID>",
                  "    <STREAM_ID>12</STREAM_ID>",
                  "    <REPORT_TYPE>Error</REPORT_TYPE>",
                  "    <REPORT_MESSAGE>A message, with a comma and a \"quote\", longer than fifty "
                  "characters</REPORT_MESSAGE>",
                  "  </REPORT>",
                  "  <REPORT INDEX=\"3\">",
                  "    <MODULE_ID>0</MODULE_ID>",
                  "    <STREAM_ID></STREAM_ID>",
                  "    <REPORT_TYPE>None</REPORT_TYPE>",
                  "    <REPORT_MESSAGE>host</REPORT_MESSAGE>",
                  "  </REPORT>",
                  "  <REPORT INDEX=\"4\">",
                  "    <MODULE_ID>7</MODULE_ID>",
                  "    <STREAM_ID>3</STREAM_ID>",
                  "    <REPORT_TYPE>Unknown</REPORT_TYPE>",
                  "    <REPORT_MESSAGE>\xD0\x96 unknown</REPORT_MESSAGE>",
                  "  </REPORT>",
                  "  </REPORT_SECTION>",
                  "</MEDIA_VALIDATION_REPORT>"}));
}

TEST(ReportExport, CsvQuotesOnlyTheFieldsThatNeedIt) {
  const fs::path out = test::FreshFolder("csv") / "report.csv";
  ASSERT_TRUE(SaveReport(TReportFormat::CSV, kMediaFile, out, kReports));
  EXPECT_EQ(ReadText(out),
            CrLf({"#,Module,Stream,Type,Message", "1,Halvern,,Info,\"Profile: Main, Level: 3.1\"",
                  "2,Halvern,0,Warning,0x0000000000000010 frame 0: x < 3 & y > 4 (7.4.2.1)",
                  "3,Halvern,12,Error,\"A message, with a comma and a \"\"quote\"\", longer than fifty characters\"",
                  "4,Calvex,,None,host", "5,Unknown,3,Unknown,\xD0\x96 unknown"}));
}

TEST(ReportExport, TxtPadsColumnsAndNeverCutsAMessage) {
  const fs::path out = test::FreshFolder("txt") / "report.txt";
  ASSERT_TRUE(SaveReport(TReportFormat::TXT, kMediaFile, out, kReports));
  const std::string text = ReadText(out);
  EXPECT_EQ(text,
            CrLf({"//////////////////////////////////////////////////////",
                  "//        Media Validation Report                   //",
                  "//        Torvane                                   //",
                  "//        www.torvane.example                       //",
                  "//////////////////////////////////////////////////////", "", "FileName: " + kMediaFile, "",
                  "Validation Report", "",
                  "#    |Module                        |Stream|Type      |Message                                   "
                  "        ",
                  std::string(104, '-'),
                  "1    |Halvern                       |      |Info      |Profile: Main, Level: 3.1                 "
                  "        ",
                  "2    |Halvern                       |0     |Warning   |0x0000000000000010 frame 0: x < 3 & y > 4 "
                  "(7.4.2.1)",
                  "3    |Halvern                       |12    |Error     |A message, with a comma and a \"quote\", "
                  "longer than fifty characters",
                  "4    |Calvex                        |      |None      |host                                      "
                  "        ",
                  "5    |Unknown                       |3     |Unknown   |\xD0\x96 unknown                         "
                  "                "}));
}

TEST(ReportExport, HtmlInWindows1251WithReferencesForTheRest) {
  const fs::path out = test::FreshFolder("html") / "report.html";
  ASSERT_TRUE(SaveReport(TReportFormat::HTML, kMediaFile, out, kReports));
  const std::string style = "{font-family:\"Lucida Sans Unicode\", \"Lucida Grande\", Sans-Serif;font-size:11px;";
  const std::string rest = "border-collapse:collapse;margin:20px;}";
  auto table = [&](const std::string& Id, const std::string& Width, const std::string& Cell, const std::string& Hover) {
    const std::string id = "#box-table-" + Id;
    return "    <style type=\"text/css\">" + id + style + Width + "text-align:left;" + rest + id +
           " th{font-size:12px;font-weight:normal;" +
           "background:#b9c9fe;border-top:4px solid #aabcfe;border-bottom:1px solid #fff;color:#039;padding:8px;}" +
           id + " td{background:" + Cell + ";border-bottom:1px solid #fff;color:#669;" +
           "border-top:1px solid transparent;padding:8px;}" + id + " tr:hover td{background:" + Hover +
           ";color:#339;}</style>";
  };
  EXPECT_EQ(
      ReadText(out),
      CrLf({"<HTML>",
            "  <HEAD>",
            "    <META Http-Equiv=\"Content-Type\" Content=\"text/html; charset=windows-1251\">",
            "  </HEAD>",
            "  <BODY>",
            "    <TABLE width=\"100%\">",
            "      <TR>",
            "        <TD align=\"left\">",
            "          <A HREF=\"https://www.torvane.example\">Torvane</A>",
            "        </TD>",
            "      </TR>",
            "    </TABLE>",
            table("a", "width:90%;", "#e8edff", "#d0dafd"),
            table("b", "", "#ffe8ed", "#fdd0da"),
            table("c", "", "#ffffbd", "#fdfdad"),
            "    <style type=\"text/css\">.header-color { color: #039;font-family:\"Lucida Sans Unicode\", \"Lucida "
            "Grande\", Sans-Serif;font-size:24px;padding:16px; }</style>",
            "    <style type=\"text/css\">.footer-color { color: #039;font-family:\"Lucida Sans Unicode\", \"Lucida "
            "Grande\", Sans-Serif;font-size:14px;padding:16px; }</style>",
            "",
            "    <TABLE width=\"100%\">",
            "      <TR>",
            "        <TD align=\"center\"><span class=\"header-color\" align=\"center\">Media Validation "
            "Report</span></TD>",
            "      </TR>",
            "    </TABLE>",
            "    </BR>",
            "    <span class=\"header-color\">File: /streams/a&lt;b&gt;&amp;c \xC6 &#26085;&#26412;.264</span>",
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
            "      <TBODY>",
            "        <TR><TD>1</TD> <TD>Halvern</TD> <TD></TD> <TD>Info</TD> <TD>Profile: Main, Level: 3.1</TD></TR>",
            "        <TR id=\"box-table-c\"><TD>2</TD> <TD>Halvern</TD> <TD>0</TD> <TD>Warning</TD> "
            "<TD>0x0000000000000010 frame 0: x &lt; 3 &amp; y &gt; 4 (7.4.2.1)</TD></TR>",
            "        <TR id=\"box-table-b\"><TD>3</TD> <TD>Halvern</TD> <TD>12</TD> <TD>Error</TD> <TD>A message, "
            "with a comma and a \"quote\", longer than fifty characters</TD></TR>",
            "        <TR><TD>4</TD> <TD>Calvex</TD> <TD></TD> <TD>None</TD> <TD>host</TD></TR>",
            "        <TR><TD>5</TD> <TD>Unknown</TD> <TD>3</TD> <TD>Unknown</TD> <TD>\xC6 unknown</TD></TR>",
            "      </TBODY>",
            "    </TABLE>",
            "    <TABLE width=\"90%\">",
            "      <TR>",
            "        <TD align=\"center\">",
            "          <span class=\"footer-color\">Torvane - <A HREF=\"https://www.torvane.example\">"
            "www.torvane.example</A> - <A HREF=\"mailto:support@torvane.example\">support@torvane.example</A> - "
            "Tel. +1 555 0100</span>",
            "        </TD>",
            "      </TR>",
            "    </TABLE>",
            "  </BODY>",
            "</HTML>"}));
}

TEST(ReportExport, SharedRulesOfEveryWriter) {
  for (const TReportFormat format :
       {TReportFormat::XML, TReportFormat::CSV, TReportFormat::TXT, TReportFormat::HTML, TReportFormat::PDF}) {
    const std::string name = ReportFormatName(format);
    const std::string kind = "TZebReportExport" + name;
    const fs::path folder = test::FreshFolder("rules-" + name);
    const fs::path existing = folder / "existing";
    std::ofstream(existing) << "keep me";
    test::TLogCapture log;
    {
      const auto exporter = MakeReportExport(format);
      EXPECT_FALSE(exporter->OpenReportExport(kMediaFile, existing)) << name;
      EXPECT_EQ(ReadText(existing), "keep me") << name;
      EXPECT_FALSE(exporter->AddReport(0x200, 1, "x", 0)) << name;
      EXPECT_FALSE(exporter->CloseReportExport()) << name;
      const fs::path out = folder / "report";
      ASSERT_TRUE(exporter->OpenReportExport(kMediaFile, out)) << name;
      EXPECT_FALSE(exporter->OpenReportExport(kMediaFile, folder / "other")) << name;
      EXPECT_TRUE(exporter->AddReport(0x200, 1, "x", 0)) << name;
      EXPECT_TRUE(exporter->CloseReportExport()) << name;
      EXPECT_FALSE(exporter->CloseReportExport()) << name;
    }
    const std::string closePrefix = format == TReportFormat::PDF ? "" : "tsv: ";
    EXPECT_EQ(log.Lines, (std::vector<std::string>{
                             "tsv: Error in " + kind + ".OpenReportExport - " + name + " file already exists.",
                             "tsv: Error in " + kind + ".AddReport - report not opened.",
                             closePrefix + "Error in " + kind + ".CloseReportExport - report not opened.",
                             "tsv: Error in " + kind + ".OpenReportExport - report already opened.",
                             closePrefix + "Error in " + kind + ".CloseReportExport - report not opened."}))
        << name;
  }
}

TEST(ReportExport, AWriterFreedWhileOpenCompletesItsFile) {
  const fs::path out = test::FreshFolder("freed") / "report.xml";
  {
    TZebReportExportXML exporter;
    ASSERT_TRUE(exporter.OpenReportExport("clip.264", out));
    ASSERT_TRUE(exporter.AddReport(0x200, 3, "e", 1));
  }
  const std::string text = ReadText(out);
  EXPECT_NE(text.find("<REPORT_MESSAGE>e</REPORT_MESSAGE>"), std::string::npos);
  EXPECT_TRUE(text.ends_with("  </REPORT>\r\n  </REPORT_SECTION>\r\n</MEDIA_VALIDATION_REPORT>\r\n")) << text;
}

// A file name or message of any bytes: control characters, a Latin-1 byte
// that is no UTF-8, a character XML excludes. The XML stays well-formed, the
// HTML holds no control character, each CSV report stays one record, and the
// PDF is one the PDF tools read.
TEST(ReportExport, AnyBytesInNamesAndMessagesKeepEachFormatReadable) {
  const std::string media = "/streams/caf\xE9 \x01<x>.264";
  const std::vector<TCustomReport> reports = {
      {0x200, kReportError, "bell\x07, escape\x1B and \xEF\xBF\xBE, tab\tstays", 1},
      {0x200, kReportInfo, std::string("nul \0 inside", 12), -1},
  };
  const fs::path folder = test::FreshFolder("any-bytes");
  struct TCase {
    TReportFormat Format;
    const char* Name;
    std::string Holds;  // what the file (the PDF's text) holds for the stand-ins
    const char* Tool;   // reads the file back; "" when none is needed
  };
  const TCase cases[] = {
      {TReportFormat::XML, "r.xml", "caf\xEF\xBF\xBD \xE2\x90\x81&lt;x&gt;.264", "xmllint --noout"},
      {TReportFormat::HTML, "r.html", "caf&#65533; &#9217;&lt;x&gt;.264", ""},
      {TReportFormat::CSV, "r.csv", "\"bell\x07, escape\x1B and \xEF\xBF\xBE, tab\tstays\"", ""},
      {TReportFormat::PDF, "r.pdf", "bell", "qpdf --check"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path out = folder / c.Name;
    ASSERT_TRUE(SaveReport(c.Format, media, out.string(), reports));
    std::string text = ReadText(out);
    if (*c.Tool != 0) {
      const std::string tool = std::string(c.Tool).substr(0, std::string(c.Tool).find(' '));
      if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " not installed";
      std::string said;
      EXPECT_EQ(test::RunCommand(std::string(c.Tool) + " '" + out.string() + "' 2>&1", &said), 0) << said;
      if (c.Format == TReportFormat::PDF) {
        if (!test::HaveProgram("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
        text.clear();
        ASSERT_EQ(test::RunCommand("pdftotext '" + out.string() + "' -", &text), 0);
      }
    }
    EXPECT_NE(text.find(c.Holds), std::string::npos) << text;
    if (c.Format == TReportFormat::XML || c.Format == TReportFormat::HTML) {
      for (const char byte : text)
        EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 && byte != '\r' && byte != '\n' && byte != '\t')
            << "control character " << static_cast<int>(byte);
    }
    if (c.Format == TReportFormat::CSV) EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  }
}

// A writer whose head fails after the file was opened: nothing stays open
// and nothing is left on disk, also when the same writer is opened again.
TEST(ReportExport, AHeadThatFailsLeavesNoFileOpenOrWritten) {
  struct TFailingHead : TTextReportExport {
    TFailingHead() : TTextReportExport(kXmlReportLayout) {}
    bool Begin(const std::string& FileName) override {
      TTextReportExport::Begin(FileName);
      return Fail ? false : true;
    }
    bool Fail = true;
  };
  const auto openFiles = [] {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
  };
  const fs::path folder = test::FreshFolder("failing-head");
  TFailingHead exporter;
  const size_t before = openFiles();
  for (int attempt = 0; attempt < 3; ++attempt) EXPECT_FALSE(exporter.OpenReportExport("clip.264", folder / "r.xml"));
  EXPECT_EQ(openFiles(), before);
  EXPECT_TRUE(fs::is_empty(folder));
  exporter.Fail = false;
  ASSERT_TRUE(exporter.OpenReportExport("clip.264", folder / "r.xml"));
  EXPECT_TRUE(exporter.CloseReportExport());
  EXPECT_EQ(ReadText(folder / "r.xml").rfind("<?xml", 0), 0u);
}

// Whatever a writer throws ends the operation with its log line and a false
// answer, and a report that failed half-way is not written at all.
TEST(ReportExport, AnythingThrownFailsTheOperationAndWritesNothing) {
  struct TThrowingReport : TTextReportExport {
    TThrowingReport() : TTextReportExport(kCsvReportLayout) {}
    bool Write(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
               int32_t StreamID) override {
      if (Index == 1) throw 42;
      return TTextReportExport::Write(Index, Module, ReportType, ReportMessage, StreamID);
    }
  };
  const fs::path out = test::FreshFolder("throwing") / "r.csv";
  test::TLogCapture log;
  {
    TThrowingReport exporter;
    ASSERT_TRUE(exporter.OpenReportExport("clip.264", out));
    EXPECT_TRUE(exporter.AddReport(0x200, 1, "first", 0));
    EXPECT_FALSE(exporter.AddReport(0x200, 1, "second", 0));
    EXPECT_FALSE(exporter.CloseReportExport());
  }
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(fs::is_empty(out.parent_path()));
  EXPECT_EQ(log.Lines, std::vector<std::string>{"Error in TZebReportExportCSV.AddReport call..."});
}

TEST(ReportFormat, ChosenByTheExtensionInAnyCase) {
  const std::pair<const char*, TReportFormat> cases[] = {
      {"r.csv", TReportFormat::CSV},   {"r.XML", TReportFormat::XML},    {"r.Pdf", TReportFormat::PDF},
      {"r.html", TReportFormat::HTML}, {"r.HTM", TReportFormat::HTML},   {"r.log", TReportFormat::TXT},
      {"r", TReportFormat::TXT},       {"dir.xml/r", TReportFormat::TXT}};
  for (const auto& [name, format] : cases) EXPECT_EQ(ReportFormatFromFileName(name), format) << name;
  // The command line takes only the extensions it knows.
  for (const char* name : {"r.txt", "r.TXT", "r.htm", "r.Pdf"}) EXPECT_TRUE(KnownReportFormat(name)) << name;
  for (const char* name : {"r.docx", "r.log", "r", "dir.xml/r", "r.xml.bak"})
    EXPECT_FALSE(KnownReportFormat(name)) << name;
  EXPECT_EQ(KnownReportExtensions(), ".csv, .xml, .pdf, .html, .htm, .txt");
}

TEST(ModuleKinds, NamesFlagsTypesAndStreams) {
  EXPECT_STREQ(ModuleKindName(0), "Calvex");
  EXPECT_STREQ(ModuleKindName(0x200), "Halvern");
  EXPECT_STREQ(ModuleKindName(0x12345), "Unknown");
  EXPECT_STREQ(ModuleKindFileName(0x200), "Halvern.zebl");
  const std::pair<const char*, uint32_t> names[] = {
      {"Halvern", 0x200}, {"  halvern\t", 0x200}, {"CALVEX", 0}, {"Nothing", 0}, {"", 0}, {"Unknown", 0}};
  for (const auto& [name, flag] : names) EXPECT_EQ(ModuleKindFromName(name), flag) << name;
  const char* types[] = {"None", "Info", "Warning", "Error", "Unknown"};
  for (int type = 0; type <= 4; ++type) EXPECT_STREQ(ReportTypeName(type), types[type]);
  EXPECT_STREQ(ReportTypeName(-1), "Unknown");
  EXPECT_EQ(StreamText(-1), "");
  EXPECT_EQ(StreamText(0), "0");
  EXPECT_EQ(StreamText(4096), "4096");
}

TEST(ReportExport, PdfHasTitleOutlinePagesAndEveryRow) {
  if (!test::HaveProgram("pdftotext") || !test::HaveProgram("pdfinfo") || !test::HaveProgram("qpdf"))
    GTEST_SKIP() << "pdftotext, pdfinfo or qpdf not installed";
  std::vector<TCustomReport> reports;
  for (int i = 0; i < 300; ++i)
    reports.push_back({0x200, 1 + i % 3, "Report number " + std::to_string(i + 1) + " at 0x" + std::to_string(i),
                       i % 2 == 0 ? -1 : i});
  std::string longMessage;
  for (int i = 0; i < 80; ++i) longMessage += "word ";
  reports.push_back({0x200, 3, longMessage + "finalword", 1});
  const fs::path out = test::FreshFolder("pdf") / "report.pdf";
  // Latin and Cyrillic letters and markup characters: the fonts of any machine have them.
  const std::string media = "/streams/a<b>&c \xD0\x96.264";
  ASSERT_TRUE(SaveReport(TReportFormat::PDF, media, out, reports));

  std::string info;
  ASSERT_EQ(test::RunCommand("pdfinfo '" + out.string() + "'", &info), 0);
  EXPECT_TRUE(std::regex_search(info, std::regex("Title: +Torvane - Media Validation Report"))) << info;
  std::smatch pages;
  ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages: +([0-9]+)")));
  const int pageCount = std::stoi(pages[1]);
  EXPECT_GT(pageCount, 3);

  std::string text;
  ASSERT_EQ(test::RunCommand("pdftotext -layout '" + out.string() + "' -", &text), 0);
  EXPECT_NE(text.find("File : " + media), std::string::npos) << text.substr(0, 400);
  for (int page = 1; page <= pageCount; ++page)
    EXPECT_NE(text.find("Page " + std::to_string(page) + "/" + std::to_string(pageCount)), std::string::npos) << page;
  EXPECT_NE(text.find("Report number 1 at 0x0"), std::string::npos);
  EXPECT_NE(text.find("Report number 300 at 0x299"), std::string::npos);
  EXPECT_NE(text.find("finalword"), std::string::npos) << "a long message is wrapped, not cut";
  EXPECT_NE(text.find("www.torvane.example"), std::string::npos);
  EXPECT_TRUE(std::regex_search(text, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{2}\\.[0-9]{2}\\.[0-9]{4}")));

  std::string outline;
  ASSERT_EQ(test::RunCommand("qpdf --json --json-key=outlines '" + out.string() + "'", &outline), 0);
  EXPECT_NE(outline.find("\"title\": \"bookmarkname\""), std::string::npos) << outline;
}

}  // namespace
}  // namespace velarin
