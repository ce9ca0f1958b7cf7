// The report file writers: open a new file for a validated media file, add one
// report at a time, close. Each format is a class of its own over this base,
// which keeps the rules they share: a file that exists is never opened over,
// operations out of order fail with their log line, and an exporter destroyed
// while open completes its file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velarin {

class TZebReportExport {
 public:
  virtual ~TZebReportExport() = default;
  TZebReportExport(const TZebReportExport&) = delete;
  TZebReportExport& operator=(const TZebReportExport&) = delete;

  // FileName is the validated media file shown in the report; ReportFileName
  // the file to create, which must not exist.
  bool OpenReportExport(const std::string& FileName, const std::string& ReportFileName);
  bool AddReport(int32_t Module, int32_t ReportType, const std::string& ReportMessage, int32_t StreamID);
  bool CloseReportExport();
  bool IsOpen() const { return !FDestinationFileName.empty(); }

 protected:
  // ClassName names the class in log lines; FormatName ("XML") the file kind.
  TZebReportExport(const char* ClassName, const char* FormatName, const char* CloseLogPrefix = "tsv: ")
      : FClassName(ClassName), FFormatName(FormatName), FCloseLogPrefix(CloseLogPrefix) {}
  // Derived destructors call this: the tail is theirs to write.
  void Destroy();

  // Creates ReportFileName (failing when it exists) and writes the head.
  virtual bool Begin(const std::string& FileName, const std::string& ReportFileName) = 0;
  // Writes report number Index (counted from 0).
  virtual bool Write(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
                     int32_t StreamID) = 0;
  // Writes the tail and closes the file.
  virtual bool End() = 0;

 private:
  void LogError(const char* Operation, const std::string& Reason, const char* Prefix = "tsv: ") const;
  const char* FClassName;
  const char* FFormatName;
  const char* FCloseLogPrefix;
  std::string FDestinationFileName;
  int32_t FReportIndex = 0;
};

// Creates ReportFileName for writing, failing when it exists (a file that
// appeared since the existence check is not written over); null on failure.
std::FILE* CreateNewFile(const std::string& ReportFileName);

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
  ~TTextReportExport() override;

 protected:
  bool Begin(const std::string& FileName, const std::string& ReportFileName) override;
  bool Write(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
             int32_t StreamID) override;
  bool End() override;

 private:
  bool Lines(const std::vector<std::string>& Texts);
  const TTextReportLayout& FLayout;
  std::FILE* FDestinationFile = nullptr;
};

}  // namespace velarin
