#include "validation/report_replace.h"

#include <sys/stat.h>

#include <filesystem>

namespace velarin {

std::string ProposedReportFileName(const std::string& MediaFileName) {
  return std::filesystem::path(MediaFileName).replace_extension(".html").string();
}

TReportSaveResult SaveReportReplacing(TReportFormat Format, const std::string& MediaFileName,
                                      const std::string& ReportFileName, const std::vector<TCustomReport>& Reports) {
  struct stat info {};
  const bool exists = ::lstat(ReportFileName.c_str(), &info) == 0;
  if (exists && ::stat(ReportFileName.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return TReportSaveResult::Failed;
  switch (WriteReport(Format, MediaFileName, ReportFileName, Reports, TExistingReport::Replace)) {
    case TReportWriteResult::Written:
      return TReportSaveResult::Saved;
    case TReportWriteResult::NotOpened:
      // The folder takes no new file, or the old file may not be written.
      return exists ? TReportSaveResult::CannotReplace : TReportSaveResult::Failed;
    case TReportWriteResult::NotWritten:
      break;
  }
  return TReportSaveResult::Failed;
}

}  // namespace velarin
