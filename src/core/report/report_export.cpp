#include "report/report_export.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "log.h"

namespace velarin {
namespace {

constexpr size_t kFlushAt = size_t{1} << 16;

}  // namespace

void TZebReportExport::LogError(const char* Operation, const std::string& Reason, const char* Prefix) const {
  Log(std::string(Prefix) + "Error in " + FClassName + "." + Operation + " - " + Reason);
}

bool TZebReportExport::OpenFile(const std::string& FileName, const std::string& ReportFileName,
                                TExistingReport Existing) {
  if (IsOpen()) {
    LogError("OpenReportExport", "report already opened.");
    return false;
  }
  struct stat info {};
  if (Existing == TExistingReport::Refuse && ::lstat(ReportFileName.c_str(), &info) == 0) {
    LogError("OpenReportExport", std::string(FFormatName) + " file already exists.");
    return false;
  }
  if (ReportFileName.empty()) return false;
  if (!FDestinationFile.Create(ReportFileName)) {
    LogError("OpenReportExport", "cannot create " + ReportFileName + ": " + std::strerror(errno) + ".");
    return false;
  }
  FBroken = false;
  if (!Begin(FileName)) {
    FDestinationFile.Discard();
    return false;
  }
  FDestinationFileName = ReportFileName;
  FReportIndex = 0;
  return true;
}

bool TZebReportExport::CloseFile() {
  if (!IsOpen()) {
    LogError("CloseReportExport", "report not opened.", FCloseLogPrefix);
    return false;
  }
  FDestinationFileName.clear();
  FReportIndex = 0;
  if (!End() || FBroken) {
    FDestinationFile.Discard();
    return false;
  }
  return FDestinationFile.Commit();
}

// Each operation catches whatever its writer throws, so that a failure ends
// as a false answer and one log line, never in the caller.
bool TZebReportExport::OpenReportExport(const std::string& FileName, const std::string& ReportFileName,
                                        TExistingReport Existing) {
  try {
    return OpenFile(FileName, ReportFileName, Existing);
  } catch (...) {
    FDestinationFile.Discard();
    FDestinationFileName.clear();
    Log(std::string("Error in ") + FClassName + ".OpenReportExport call...");
    return false;
  }
}

bool TZebReportExport::AddReport(int32_t Module, int32_t ReportType, const std::string& ReportMessage,
                                 int32_t StreamID) {
  try {
    if (!IsOpen()) {
      LogError("AddReport", "report not opened.");
      return false;
    }
    if (!Write(FReportIndex, Module, ReportType, ReportMessage, StreamID)) {
      FBroken = true;
      return false;
    }
    ++FReportIndex;
    return true;
  } catch (...) {
    FBroken = true;
    Log(std::string("Error in ") + FClassName + ".AddReport call...");
    return false;
  }
}

bool TZebReportExport::CloseReportExport() {
  try {
    return CloseFile();
  } catch (...) {
    FDestinationFile.Discard();
    Log(std::string("Error in ") + FClassName + ".CloseReportExport call...");
    return false;
  }
}

void TZebReportExport::Destroy() {
  try {
    if (IsOpen()) CloseReportExport();
  } catch (...) {
    Log(std::string("Error in ") + FClassName + ".Destroy call...");
  }
}

bool TTextReportExport::Flush() {
  const bool written =
      Output().Write(reinterpret_cast<const uint8_t*>(FPending.data()), static_cast<int64_t>(FPending.size()));
  FPending.clear();
  return written;
}

bool TTextReportExport::Lines(const std::vector<std::string>& Texts) {
  for (const std::string& text : Texts) {
    FPending += text;
    FPending += "\r\n";
  }
  return FPending.size() < kFlushAt || Flush();
}

bool TTextReportExport::Begin(const std::string& FileName) {
  FPending.clear();
  return Lines(FLayout.Head(FileName));
}

bool TTextReportExport::Write(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
                              int32_t StreamID) {
  return Lines(FLayout.Report(Index, Module, ReportType, ReportMessage, StreamID));
}

bool TTextReportExport::End() { return Lines(FLayout.Tail()) && Flush(); }

}  // namespace velarin
