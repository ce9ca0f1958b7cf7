#include "validation/report_replace.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace velarin {

std::string ProposedReportFileName(const std::string& MediaFileName) {
  return std::filesystem::path(MediaFileName).replace_extension(".html").string();
}

TReportSaveResult SaveReportReplacing(TReportFormat Format, const std::string& MediaFileName,
                                      const std::string& ReportFileName, const std::vector<TCustomReport>& Reports) {
  namespace fs = std::filesystem;
  const fs::path target(ReportFileName);
  struct stat info {};
  const bool exists = ::lstat(ReportFileName.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return TReportSaveResult::Failed;
  // A private folder next to the target: the exporters create their file
  // only where none exists, and the rename stays on one file system.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string scratch = (folder / ".velarin-report-XXXXXX").string();
  // A folder that takes no new entry cannot give the old file up either.
  if (::mkdtemp(scratch.data()) == nullptr)
    return exists ? TReportSaveResult::CannotReplace : TReportSaveResult::Failed;
  const fs::path written = fs::path(scratch) / target.filename();
  TReportSaveResult result = TReportSaveResult::Failed;
  if (SaveReport(Format, MediaFileName, written.string(), Reports))
    result = std::rename(written.c_str(), ReportFileName.c_str()) == 0 ? TReportSaveResult::Saved
             : exists                                                  ? TReportSaveResult::CannotReplace
                                                                       : TReportSaveResult::Failed;
  std::error_code ignored;
  fs::remove(written, ignored);
  fs::remove(scratch, ignored);
  return result;
}

}  // namespace velarin
