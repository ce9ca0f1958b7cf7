// Saving a report over an existing file: the old file stays until the new one
// is complete, a failed save changes nothing, and no temporary file is left.
#include "validation/report_replace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fixtures.h"

namespace velarin {
namespace {
namespace fs = std::filesystem;

std::string ReadText(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t FilesIn(const fs::path& Folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Folder)) ++count;
  return count;
}

TEST(ReportReplace, ProposesTheStreamsNameAsHtml) {
  EXPECT_EQ(ProposedReportFileName("/data/clip.264"), "/data/clip.html");
  EXPECT_EQ(ProposedReportFileName("/data/clip"), "/data/clip.html");
  EXPECT_EQ(ProposedReportFileName("/data/v1.0/clip.h264"), "/data/v1.0/clip.html");
}

TEST(ReportReplace, ReplacesOnlyWhenTheNewReportIsComplete) {
  const fs::path folder = test::FreshFolder("report-replace");
  const std::vector<TCustomReport> reports = {{0x200, 3, "a, \"quoted\" message", 4}, {0x200, 1, "info", -1}};
  const fs::path target = folder / "report.csv";
  std::ofstream(target) << "old";
  ASSERT_EQ(SaveReportReplacing(TReportFormat::CSV, "/clip.264", target.string(), reports), TReportSaveResult::Saved);
  EXPECT_EQ(
      ReadText(target),
      "#,Module,Stream,Type,Message\r\n1,Halvern,4,Error,\"a, \"\"quoted\"\" message\"\r\n2,Halvern,,Info,info\r\n");
  ASSERT_EQ(SaveReportReplacing(TReportFormat::TXT, "/clip.264", (folder / "new.txt").string(), reports),
            TReportSaveResult::Saved);
  EXPECT_EQ(FilesIn(folder), 2u) << "report.csv and new.txt: no temporary left";

  // A folder that takes no new file, for any user: an old report there
  // cannot be replaced, a new one cannot be written.
  EXPECT_EQ(SaveReportReplacing(TReportFormat::XML, "/clip.264", "/proc/version", reports),
            TReportSaveResult::CannotReplace);
  EXPECT_EQ(SaveReportReplacing(TReportFormat::XML, "/clip.264", "/proc/velarin-report.xml", reports),
            TReportSaveResult::Failed);
  EXPECT_FALSE(fs::exists("/proc/velarin-report.xml"));
}

TEST(ReportReplace, AFolderIsNoReportFile) {
  const fs::path folder = test::FreshFolder("report-replace-dir");
  fs::create_directories(folder / "sub.xml");
  EXPECT_EQ(SaveReportReplacing(TReportFormat::XML, "/clip.264", (folder / "sub.xml").string(), {}),
            TReportSaveResult::Failed);
  EXPECT_TRUE(fs::is_directory(folder / "sub.xml"));
}

}  // namespace
}  // namespace velarin
