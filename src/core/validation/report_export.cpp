#include "validation/report_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>

#include "log.h"

namespace velarin {

void TZebReportExport::LogError(const char* Operation, const std::string& Reason, const char* Prefix) const {
  Log(std::string(Prefix) + "Error in " + FClassName + "." + Operation + " - " + Reason);
}

bool TZebReportExport::OpenReportExport(const std::string& FileName, const std::string& ReportFileName) {
  try {
    if (IsOpen()) {
      LogError("OpenReportExport", "report already opened.");
      return false;
    }
    struct stat info {};
    if (::lstat(ReportFileName.c_str(), &info) == 0) {
      LogError("OpenReportExport", std::string(FFormatName) + " file already exists.");
      return false;
    }
    if (ReportFileName.empty() || !Begin(FileName, ReportFileName)) return false;
    FDestinationFileName = ReportFileName;
    FReportIndex = 0;
    return true;
  } catch (const std::exception&) {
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
    if (!Write(FReportIndex, Module, ReportType, ReportMessage, StreamID)) return false;
    ++FReportIndex;
    return true;
  } catch (const std::exception&) {
    Log(std::string("Error in ") + FClassName + ".AddReport call...");
    return false;
  }
}

bool TZebReportExport::CloseReportExport() {
  try {
    if (!IsOpen()) {
      LogError("CloseReportExport", "report not opened.", FCloseLogPrefix);
      return false;
    }
    FDestinationFileName.clear();
    FReportIndex = 0;
    return End();
  } catch (const std::exception&) {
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

TTextReportExport::~TTextReportExport() {
  if (FDestinationFile != nullptr) std::fclose(FDestinationFile);
}

bool TTextReportExport::CreateFile(const std::string& ReportFileName) {
  // O_EXCL: a file that appeared since the existence check is not written over.
  const int handle = ::open(ReportFileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (handle < 0) return false;
  FDestinationFile = ::fdopen(handle, "wb");
  if (FDestinationFile == nullptr) {
    ::close(handle);
    return false;
  }
  return true;
}

bool TTextReportExport::Line(const std::string& Text) {
  return FDestinationFile != nullptr && std::fwrite(Text.data(), 1, Text.size(), FDestinationFile) == Text.size() &&
         std::fwrite("\r\n", 1, 2, FDestinationFile) == 2;
}

bool TTextReportExport::CloseFile() {
  if (FDestinationFile == nullptr) return false;
  const bool ok = std::ferror(FDestinationFile) == 0;
  const bool closed = std::fclose(FDestinationFile) == 0;
  FDestinationFile = nullptr;
  return ok && closed;
}

}  // namespace velarin
