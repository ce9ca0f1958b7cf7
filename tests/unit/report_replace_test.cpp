// Saving a report over an existing file: the old file stays until the new one
// is complete, a failed save changes nothing, and no temporary file is left.
#include "validation/report_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fifo_reader.h"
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

// The window's report save, into what the user chose: a FIFO gets the report
// and stays a FIFO, a device stays a device, a link keeps pointing at the
// file that now holds the report, a private report stays private.
TEST(ReportReplace, WritesIntoFifosDevicesAndThroughLinksKeepingModes) {
  const fs::path folder = test::FreshFolder("report-targets");
  const std::vector<TCustomReport> reports = {{0x200, 3, "error", 4}};
  const fs::path reference = folder / "reference.csv";
  ASSERT_EQ(SaveReportReplacing(TReportFormat::CSV, "/clip.264", reference.string(), reports),
            TReportSaveResult::Saved);
  const std::string expected = ReadText(reference);

  const fs::path fifo = folder / "fifo.csv";
  test::TFifoReader reader(fifo.string());
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(SaveReportReplacing(TReportFormat::CSV, "/clip.264", fifo.string(), reports), TReportSaveResult::Saved);
  const std::vector<uint8_t> read = reader.Finish();
  EXPECT_EQ(std::string(read.begin(), read.end()), expected);
  EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);

  const fs::path device = folder / "null.csv";  // the test's own, not the system's
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    EXPECT_EQ(SaveReportReplacing(TReportFormat::CSV, "/clip.264", device.string(), reports), TReportSaveResult::Saved);
    EXPECT_EQ(fs::symlink_status(device).type(), fs::file_type::character);
  }

  fs::create_directories(folder / "real");
  std::ofstream(folder / "real" / "old.csv") << "old";
  fs::permissions(folder / "real" / "old.csv", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real/old.csv", folder / "link.csv");
  ASSERT_EQ(SaveReportReplacing(TReportFormat::CSV, "/clip.264", (folder / "link.csv").string(), reports),
            TReportSaveResult::Saved);
  EXPECT_TRUE(fs::is_symlink(folder / "link.csv"));
  EXPECT_EQ(ReadText(folder / "real" / "old.csv"), expected);
  EXPECT_EQ(fs::status(folder / "real" / "old.csv").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(FilesIn(folder / "real"), 1u) << "no temporary file left beside it";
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
