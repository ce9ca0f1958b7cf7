// velarin-cli validate over a stand-in validation module loaded from a folder
// (--modules), as the program loads the real one from its own folder: the exit
// code by what the reports say or why nothing ran, the report file in each
// format, --only through the module's check groups, and the table formats.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fixtures.h"

namespace velarin {
namespace {
namespace fs = std::filesystem;

// The folder of the module stand-in ("Halvern.zebl" with check groups).
const std::string kModules = std::string(VELARIN_FAKE_MODULES) + "halvern/";

// The stand-in sends one report per digit of Types (1 info, 2 warning,
// 3 error), after one naming its check groups and before one from CloseFile.
// Font caches that fontconfig and Pango keep for the life of the program
// (made by a PDF report) are theirs, not leaks of the program.
std::string FontCacheSuppressions() {
  static const std::string file = test::WriteFixture(
      "font-caches.supp", {'l', 'e',  'a', 'k', ':', 'l', 'i', 'b', 'f', 'o', 'n', 't', 'c', 'o', 'n', 'f', 'i',
                           'g', '\n', 'l', 'e', 'a', 'k', ':', 'l', 'i', 'b', 'p', 'a', 'n', 'g', 'o', '\n'});
  return file;
}

int Validate(const std::string& Types, const std::string& Arguments, std::string* Output = nullptr) {
  return test::RunCommand("LSAN_OPTIONS=suppressions=" + FontCacheSuppressions() + " FAKE_CALVEX_REPORTS=" + Types +
                              " " + VELARIN_CLI_PATH + " validate " + Arguments,
                          Output);
}

std::string Stream() { return test::WriteFixture("validate-cli.264", {0, 0, 0, 1, 0x09, 0xF0}); }

std::string ReadText(const std::string& Path) {
  const std::vector<uint8_t> bytes = test::ReadWholeFile(Path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(ValidateCli, ExitsByTheReportsOrWhyNothingRan) {
  const std::string stream = Stream();
  const std::string emptyFolder = test::FreshFolder("validate-no-modules").string();
  struct TCase {
    const char* Name;
    std::string Types;
    std::string Arguments;
    int Exit;
    std::string Says;  // on standard error
  };
  const TCase cases[] = {
      {"infos and warnings only", "112", stream + " --modules " + kModules, 0, ""},
      {"an error report", "1231", stream + " --modules " + kModules, 1, ""},
      {"missing file", "1", "/nonexistent/clip.264 --modules " + kModules, 2, "file not found"},
      {"a folder as the file", "1", emptyFolder + " --modules " + kModules, 2, ""},
      {"no module in the folder", "1", stream + " --modules " + emptyFolder, 2, "no validation module in"},
      {"unknown check group", "1", stream + " --modules " + kModules + " --only sei,gops", 2,
       "unknown check group \"gops\"; known groups: hrd, nal, sei, sps"},
      {"empty check group list", "1", stream + " --modules " + kModules + " --only ,", 2, "known groups: hrd, nal"},
      {"report over the input", "1", stream + " --modules " + kModules + " --report " + stream, 2,
       "is the input file itself"},
      {"report into a folder", "1", stream + " --modules " + kModules + " --report " + emptyFolder, 2,
       "--report needs a file name"},
      {"unknown option", "1", stream + " --modules " + kModules + " --bogus", 2, "unknown option --bogus"},
  };
  const std::vector<uint8_t> before = test::ReadWholeFile(stream);
  for (const TCase& c : cases) {
    std::string output;
    EXPECT_EQ(Validate(c.Types, c.Arguments + " 2>&1", &output), c.Exit) << c.Name << "\n" << output;
    EXPECT_NE(output.find(c.Says), std::string::npos) << c.Name << "\n" << output;
  }
  EXPECT_EQ(test::ReadWholeFile(stream), before) << "the validated file is never written";
}

TEST(ValidateCli, PrintsEachReportAsARowInEachTableFormat) {
  const std::string stream = Stream();
  std::string text, csv, json, errors;
  ASSERT_EQ(Validate("123", stream + " --modules " + kModules + " 2>/dev/null", &text), 1);
  // Module, type and message padded to 8, 7 and 60 characters, two spaces between columns.
  const auto row = [](std::string Module, std::string Type, std::string Message, const std::string& Stream) {
    Module.resize(8, ' ');
    Type.resize(7, ' ');
    Message.resize(60, ' ');
    return Module + "  " + Type + "  " + Message + "  " + Stream + "\n";
  };
  EXPECT_EQ(text, row("module", "type", "message", "stream") + row("Halvern", "Info", "check groups 0xF", "") +
                      row("Halvern", "Info", "report 0", "0") + row("Halvern", "Warning", "report 1", "1") +
                      row("Halvern", "Error", "report 2", "2") + row("Halvern", "Info", "late", ""));
  ASSERT_EQ(Validate("3", stream + " --modules " + kModules + " --format csv 2>/dev/null", &csv), 1);
  EXPECT_EQ(csv,
            "module,type,message,stream\nHalvern,Info,check groups 0xF,\nHalvern,Error,report 0,0\n"
            "Halvern,Info,late,\n");
  ASSERT_EQ(Validate("2", stream + " --modules " + kModules + " --format json 2>/dev/null", &json), 0);
  EXPECT_EQ(json,
            "[\n"
            "  {\"module\": \"Halvern\", \"type\": \"Info\", \"message\": \"check groups 0xF\", \"stream\": \"\"},\n"
            "  {\"module\": \"Halvern\", \"type\": \"Warning\", \"message\": \"report 0\", \"stream\": \"0\"},\n"
            "  {\"module\": \"Halvern\", \"type\": \"Info\", \"message\": \"late\", \"stream\": \"\"}\n"
            "]\n");
  // Progress goes to standard error only when that is a terminal.
  ASSERT_EQ(Validate("1", stream + " --modules " + kModules + " 2>&1 >/dev/null", &errors), 0);
  EXPECT_EQ(errors, "");
}

TEST(ValidateCli, ShowsProgressOnATerminal) {
  if (!test::HaveProgram("script")) GTEST_SKIP() << "script (util-linux) is missing";
  const std::string stream = Stream();
  std::string terminal;
  // script gives the command a terminal; the table goes elsewhere.
  ASSERT_EQ(test::RunCommand("FAKE_CALVEX_REPORTS=1 LSAN_OPTIONS=suppressions=" + FontCacheSuppressions() +
                                 " script -qec \"" + VELARIN_CLI_PATH + " validate " + stream + " --modules " +
                                 kModules + " >/dev/null\" /dev/null",
                             &terminal),
            0);
  EXPECT_NE(terminal.find("\rProgress: 25.00% "), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("\rProgress: 100.00% ...Done. \r\n"), std::string::npos) << terminal;
}

TEST(ValidateCli, OnlyRunsTheNamedCheckGroups) {
  const std::string stream = Stream();
  struct TCase {
    const char* Only;
    const char* Mask;
  };
  const TCase cases[] = {{"sei", "0x4"}, {"SEI, hrd", "0xC"}, {"nal,sps,sei,hrd", "0xF"}, {" sps ", "0x2"}};
  for (const TCase& c : cases) {
    std::string csv;
    ASSERT_EQ(Validate("1", stream + " --modules " + kModules + " --format csv --only '" + c.Only + "'", &csv), 0)
        << c.Only;
    EXPECT_NE(csv.find(std::string("Halvern,Info,check groups ") + c.Mask + ",\n"), std::string::npos) << c.Only << "\n"
                                                                                                       << csv;
  }
}

TEST(ValidateCli, WritesTheReportFileInEachFormatAndReplacesAnOldOne) {
  const std::string stream = Stream();
  const fs::path folder = test::FreshFolder("validate-reports");
  struct TCase {
    const char* Name;
    std::vector<std::string> Holds;
  };
  const TCase cases[] = {
      {"report.xml",
       {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n", "<FILE_NAME>" + stream + "</FILE_NAME>",
        "  <REPORT INDEX=\"0\">\r\n    <MODULE_ID>512</MODULE_ID>\r\n    <STREAM_ID></STREAM_ID>\r\n"
        "    <REPORT_TYPE>Info</REPORT_TYPE>\r\n    <REPORT_MESSAGE>check groups 0xF</REPORT_MESSAGE>",
        "  <REPORT INDEX=\"2\">", "<REPORT_TYPE>Error</REPORT_TYPE>", "</MEDIA_VALIDATION_REPORT>\r\n"}},
      {"report.csv",
       {"#,Module,Stream,Type,Message\r\n1,Halvern,,Info,check groups 0xF\r\n2,Halvern,0,Info,report 0\r\n"
        "3,Halvern,1,Error,report 1\r\n4,Halvern,,Info,late\r\n"}},
      {"report.txt", {"FileName: " + stream + "\r\n", "3    |Halvern", "|Error     |report 1"}},
      {"REPORT.HTM", {"<HTML>\r\n", "<TR id=\"box-table-b\"><TD>3</TD> <TD>Halvern</TD> <TD>1</TD> <TD>Error</TD>"}},
      {"report.pdf", {"%PDF-"}},
  };
  for (const TCase& c : cases) {
    const std::string target = (folder / c.Name).string();
    std::ofstream(target) << "an older report";
    std::string output;
    ASSERT_EQ(Validate("13", stream + " --modules " + kModules + " --report " + target + " 2>&1", &output), 1)
        << c.Name << "\n"
        << output;
    const std::string written = ReadText(target);
    for (const std::string& part : c.Holds) EXPECT_NE(written.find(part), std::string::npos) << c.Name << ": " << part;
    EXPECT_EQ(written.find("an older report"), std::string::npos) << c.Name;
  }
  // The five reports, nothing the writing left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 5);
}

// A name is bytes: one in Latin-1 and one with a control character reach the
// real module, which opens and checks the file, and the XML report that
// shows the name stays well-formed.
TEST(ValidateCli, FileNamesOfAnyBytesAreValidated) {
  const std::string source = test::X264Stream("validate_names.264", "--keyint 10", 10);
  if (source.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
  const std::string modules = VELARIN_PLUGIN_DIR;
  ASSERT_TRUE(fs::exists(modules + "Halvern.zebl"));
  const fs::path folder = test::FreshFolder("validate-names");
  struct TCase {
    const char* What;
    std::string Name;
    std::string Shown;  // the name in the XML report
  };
  const TCase cases[] = {
      {"Latin-1", "caf\xE9.264", "caf\xEF\xBF\xBD.264"},
      {"control character", "ctl\x01<.264", "ctl\xE2\x90\x81&lt;.264"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path stream = folder / c.Name;
    fs::copy_file(source, stream);
    const fs::path report = folder / "report.xml";
    fs::remove(report);
    std::string output;
    const int exit = Validate(
        "", "'" + stream.string() + "' --modules " + modules + " --format csv --report " + report.string() + " 2>&1",
        &output);
    EXPECT_NE(exit, 2) << output;
    EXPECT_EQ(output.find("cannot be checked"), std::string::npos) << output;
    EXPECT_EQ(exit, output.find(",Error,") != std::string::npos ? 1 : 0) << output;
    const std::string xml = ReadText(report.string());
    EXPECT_NE(xml.find("<FILE_NAME>" + folder.string() + "/" + c.Shown + "</FILE_NAME>"), std::string::npos) << xml;
    if (test::HaveProgram("xmllint")) {
      std::string said;
      EXPECT_EQ(test::RunCommand("xmllint --noout '" + report.string() + "' 2>&1", &said), 0) << said;
    }
  }
}

// Rows or a report that cannot reach the user end the command with 2, "not
// validated", whatever the reports said: 1 would claim errors in the stream.
TEST(ValidateCli, WhatCannotBeWrittenEndsWithTwo) {
  const std::string stream = Stream();
  const fs::path folder = test::FreshFolder("validate-undelivered");
  for (const char* types : {"1", "13"}) {
    std::string errors;
    EXPECT_EQ(Validate(types, stream + " --modules " + kModules + " 2>&1 >/dev/full", &errors), 2) << types;
    EXPECT_EQ(errors, "velarin-cli: cannot write the output: No space left on device\n") << types;
  }
  const fs::path docx = folder / "r.docx";
  std::string errors;
  EXPECT_EQ(
      Validate("13", stream + " --modules " + kModules + " --report " + docx.string() + " 2>&1 >/dev/null", &errors),
      2);
  EXPECT_EQ(errors, "velarin-cli: " + docx.string() +
                        ": unknown report format; the report file's name must end in .csv, .xml, .pdf, .html, .htm, "
                        ".txt\n");
  EXPECT_FALSE(fs::exists(docx));
}

// What holds for any module: the stand-in's folder, and the program's own
// when the checker is built there. The exit code says whether a row is an
// error, and the report file is written in each format.
TEST(ValidateCli, AnyModuleExitsByItsErrorRowsAndWritesEachFormat) {
  const std::string stream = test::X264Stream("validate_any_module.264", "--keyint 10", 20);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
  std::vector<std::string> folders = {kModules};
  if (fs::exists(std::string(VELARIN_PLUGIN_DIR) + "Halvern.zebl")) folders.push_back(VELARIN_PLUGIN_DIR);
  const fs::path reports = test::FreshFolder("validate-any-module");
  for (const std::string& folder : folders) {
    std::string csv;
    const int exit = Validate("12", stream + " --modules " + folder + " --format csv 2>/dev/null", &csv);
    EXPECT_EQ(csv.rfind("module,type,message,stream\n", 0), 0u) << folder;
    EXPECT_NE(csv.find("\nHalvern,"), std::string::npos) << folder;
    EXPECT_EQ(exit, csv.find(",Error,") != std::string::npos ? 1 : 0) << folder << "\n" << csv;
    for (const char* name : {"any.xml", "any.csv", "any.txt", "any.html", "any.pdf"}) {
      const std::string target = (reports / name).string();
      EXPECT_EQ(Validate("12", stream + " --modules " + folder + " --report " + target + " >/dev/null 2>&1"), exit)
          << folder << " " << name;
      EXPECT_GT(fs::exists(target) ? fs::file_size(target) : 0, 0u) << folder << " " << name;
    }
  }
}

}  // namespace
}  // namespace velarin
