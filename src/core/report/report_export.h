// The report file writers: open a new file for a validated media file, add one
// report at a time, close. Each format is a class of its own over this base,
// which keeps the rules they share: a file that exists is opened over only
// when the caller asks to replace it, operations out of order fail with their
// log line, an exporter destroyed while open completes its file, and the file
// is written as every output of the program is (see TOutputFile): it takes
// its name only once it is complete, and a report that failed on the way is
// not written at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/output_file.h"

namespace velarin {

enum class TExistingReport { Refuse, Replace };

class TZebReportExport {
 public:
  virtual ~TZebReportExport() = default;
  TZebReportExport(const TZebReportExport&) = delete;
  TZebReportExport& operator=(const TZebReportExport&) = delete;

  // FileName is the validated media file shown in the report; ReportFileName
  // the file to create, which must not exist unless Existing allows its
  // replacement (the old file then stays until the new one is complete).
  bool OpenReportExport(const std::string& FileName, const std::string& ReportFileName,
                        TExistingReport Existing = TExistingReport::Refuse);
  bool AddReport(int32_t Module, int32_t ReportType, const std::string& ReportMessage, int32_t StreamID);
  bool CloseReportExport();
  bool IsOpen() const { return !FDestinationFileName.empty(); }

 protected:
  // ClassName names the class in log lines; FormatName ("XML") the file kind.
  TZebReportExport(const char* ClassName, const char* FormatName, const char* CloseLogPrefix = "tsv: ")
      : FClassName(ClassName), FFormatName(FormatName), FCloseLogPrefix(CloseLogPrefix) {}
  // Derived destructors call this: the tail is theirs to write.
  void Destroy();

  // Writes the head for the validated FileName into Output().
  virtual bool Begin(const std::string& FileName) = 0;
  // Writes report number Index (counted from 0).
  virtual bool Write(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
                     int32_t StreamID) = 0;
  // Writes the tail; the base then completes the file.
  virtual bool End() = 0;
  TOutputFile& Output() { return FDestinationFile; }

 private:
  bool OpenFile(const std::string& FileName, const std::string& ReportFileName, TExistingReport Existing);
  bool CloseFile();
  void LogError(const char* Operation, const std::string& Reason, const char* Prefix = "tsv: ") const;
  const char* FClassName;
  const char* FFormatName;
  const char* FCloseLogPrefix;
  TOutputFile FDestinationFile;
  std::string FDestinationFileName;
  int32_t FReportIndex = 0;
  bool FBroken = false;  // a report could not be written: the file is not completed
};

// What a text report holds: the lines of its head for the validated file, of
// report number Index (counted from 0), and of its tail.
struct TTextReportLayout {
  const char* ClassName;
  const char* FormatName;
  std::vector<std::string> (*Head)(const std::string& FileName);
  std::vector<std::string> (*Report)(int32_t Index, int32_t Module, int32_t ReportType,
                                     const std::string& ReportMessage, int32_t StreamID);
  std::vector<std::string> (*Tail)();
};

// A report written as lines of text ended by CR LF, laid out by its format.
class TTextReportExport : public TZebReportExport {
 public:
  explicit TTextReportExport(const TTextReportLayout& Layout)
      : TZebReportExport(Layout.ClassName, Layout.FormatName), FLayout(Layout) {}
  ~TTextReportExport() override { Destroy(); }

 protected:
  bool Begin(const std::string& FileName) override;
  bool Write(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
             int32_t StreamID) override;
  bool End() override;

 private:
  // Lines go out in pieces of about 64 KiB rather than one write each.
  bool Lines(const std::vector<std::string>& Texts);
  bool Flush();
  const TTextReportLayout& FLayout;
  std::string FPending;
};

}  // namespace velarin
