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

std::FILE* CreateNewFile(const std::string& ReportFileName) {
  const int handle = ::open(ReportFileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (handle < 0) return nullptr;
  std::FILE* file = ::fdopen(handle, "wb");
  if (file == nullptr) ::close(handle);
  return file;
}

TTextReportExport::~TTextReportExport() {
  Destroy();
  if (FDestinationFile != nullptr) std::fclose(FDestinationFile);
}

bool TTextReportExport::Lines(const std::vector<std::string>& Texts) {
  for (const std::string& text : Texts)
    if (FDestinationFile == nullptr || std::fwrite(text.data(), 1, text.size(), FDestinationFile) != text.size() ||
        std::fwrite("\r\n", 1, 2, FDestinationFile) != 2)
      return false;
  return true;
}

bool TTextReportExport::Begin(const std::string& FileName, const std::string& ReportFileName) {
  FDestinationFile = CreateNewFile(ReportFileName);
  return FDestinationFile != nullptr && Lines(FLayout.Head(FileName));
}

bool TTextReportExport::Write(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
                              int32_t StreamID) {
  return Lines(FLayout.Report(Index, Module, ReportType, ReportMessage, StreamID));
}

bool TTextReportExport::End() {
  if (FDestinationFile == nullptr) return false;
  const bool written = Lines(FLayout.Tail());
  const bool ok = std::ferror(FDestinationFile) == 0;
  const bool closed = std::fclose(FDestinationFile) == 0;
  FDestinationFile = nullptr;
  return written && ok && closed;
}

}  // namespace velarin
