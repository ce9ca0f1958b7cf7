// Where the commands that write a file put their bytes, as cp or ffmpeg would:
// into a FIFO for its reader, into a device without replacing it, through a
// symbolic link to the file it names (a dangling one creates that file), and
// over an existing file keeping its permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fixtures.h"

namespace velarin {
namespace {
namespace fs = std::filesystem;

const std::string kModules = std::string(VELARIN_FAKE_MODULES) + "halvern/";

std::string Quoted(const fs::path& Path) { return "'" + Path.string() + "'"; }

// One writing command: its environment, its arguments before the output
// file, and the extension its output file needs.
struct TWriter {
  std::string Name;
  std::string Environment;
  std::string Arguments;
  std::string Extension;
};

// The shell command that runs Writer into Out.
std::string Command(const TWriter& Writer, const fs::path& Out) {
  return Writer.Environment + " timeout 120 " + VELARIN_CLI_PATH + " " + Writer.Arguments + " " + Quoted(Out) + " 2>&1";
}

// Runs Writer into Out; its exit status, with what it said in Said.
int RunWriter(const TWriter& Writer, const fs::path& Out, std::string& Said) {
  return test::RunCommand(Command(Writer, Out), &Said);
}

class OutputTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    FStream = test::X264Stream("output-targets.264", "--keyint 4 --bframes 0", 6, "64x48");
    if (FStream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
    FContainer = test::Container(FStream, "output-targets.mp4");
    ASSERT_FALSE(FContainer.empty());
    FWriters = {
        {"decode", "", "decode --fourcc bgra " + Quoted(FStream), ".raw"},
        {"snapshot", "", "snapshot " + Quoted(FStream) + " --index 0", ".bmp"},
        {"demux", "", "demux " + Quoted(FContainer) + " --stream 0", ".264"},
        {"remove", "", "remove --type sps " + Quoted(FStream), ".264"},
        {"extract", "", "extract " + Quoted(FStream) + " --offset 0x0", ".264"},
        {"validate", "FAKE_CALVEX_REPORTS=112", "validate " + Quoted(FStream) + " --modules " + kModules + " --report",
         ".csv"},
    };
  }

  // What Writer writes into a new regular file.
  static std::vector<uint8_t> Reference(const TWriter& Writer, const fs::path& Folder) {
    const fs::path out = Folder / ("reference" + Writer.Extension);
    std::string said;
    EXPECT_EQ(RunWriter(Writer, out, said), 0) << Writer.Name << ": " << said;
    return test::ReadWholeFile(out.string());
  }

  std::string FStream, FContainer;
  std::vector<TWriter> FWriters;
};

TEST_F(OutputTargets, AFifoGetsTheBytesAndStaysAFifo) {
  for (const TWriter& writer : FWriters) {
    SCOPED_TRACE(writer.Name);
    const fs::path folder = test::FreshFolder("fifo-" + writer.Name);
    const std::vector<uint8_t> expected = Reference(writer, folder);
    ASSERT_FALSE(expected.empty());
    const fs::path fifo = folder / ("fifo" + writer.Extension);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path captured = folder / "captured";
    // The reader waits at most as long as the command may run: a command
    // that never opens the FIFO leaves it nothing to read.
    std::string said;
    const int status =
        test::RunCommand("timeout 120 cat " + Quoted(fifo) + " > " + Quoted(captured) + " & reader=$!; " +
                             Command(writer, fifo) + "; status=$?; wait $reader; exit $status",
                         &said);
    EXPECT_EQ(status, 0) << said;
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced by a file";
    EXPECT_TRUE(test::ReadWholeFile(captured) == expected) << "the reader got what a file gets";
  }
}

TEST_F(OutputTargets, ADeviceIsWrittenNotReplaced) {
  // Null devices of the test's own (with the extension a command wants): a
  // program that replaced one by a file must not take the system's
  // /dev/null with it.
  const fs::path folder = test::FreshFolder("device");
  for (const TWriter& writer : FWriters) {
    SCOPED_TRACE(writer.Name);
    const fs::path device = folder / ("null-" + writer.Name + writer.Extension);
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
      GTEST_SKIP() << "this user may not create a device node";
    std::string said;
    EXPECT_EQ(RunWriter(writer, device, said), 0) << said;
    struct stat info {};
    ASSERT_EQ(::lstat(device.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device was replaced by a file";
    EXPECT_EQ(info.st_rdev, makedev(1, 3));
  }
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, FWriters.size()) << "nothing but the devices in their folder";
}

TEST_F(OutputTargets, ALinkIsFollowedToTheFileItNames) {
  for (const TWriter& writer : FWriters) {
    SCOPED_TRACE(writer.Name);
    const fs::path folder = test::FreshFolder("link-" + writer.Name);
    const std::vector<uint8_t> expected = Reference(writer, folder);
    fs::create_directories(folder / "real");
    // An existing file behind two links, the second one relative.
    const fs::path target = folder / "real" / ("old" + writer.Extension);
    std::ofstream(target) << "old";
    fs::create_symlink("real/old" + writer.Extension, folder / "middle");
    fs::create_symlink(folder / "middle", folder / ("link" + writer.Extension));
    // A link to a file that does not exist yet.
    fs::create_symlink("real/new" + writer.Extension, folder / ("dangling" + writer.Extension));
    for (const char* link : {"link", "dangling"}) {
      const fs::path path = folder / (link + writer.Extension);
      std::string said;
      EXPECT_EQ(RunWriter(writer, path, said), 0) << link << ": " << said;
      EXPECT_TRUE(fs::is_symlink(path)) << link << " is still a link";
    }
    EXPECT_TRUE(test::ReadWholeFile(target) == expected) << "the linked file holds the output";
    EXPECT_TRUE(test::ReadWholeFile((folder / "real" / ("new" + writer.Extension)).string()) == expected)
        << "the dangling link's file was created";
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder / "real")) ++files;
    EXPECT_EQ(files, 2u) << "no temporary file left beside them";
  }
}

TEST_F(OutputTargets, AnExistingFileKeepsItsPermissions) {
  for (const TWriter& writer : FWriters) {
    SCOPED_TRACE(writer.Name);
    const fs::path folder = test::FreshFolder("mode-" + writer.Name);
    const std::vector<uint8_t> expected = Reference(writer, folder);
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}}) {
      const fs::path target = folder / ("private" + writer.Extension);
      std::ofstream(target) << "old";
      ASSERT_EQ(::chmod(target.c_str(), mode), 0);
      std::string said;
      EXPECT_EQ(RunWriter(writer, target, said), 0) << said;
      struct stat info {};
      ASSERT_EQ(::stat(target.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, mode);
      EXPECT_EQ(info.st_uid, ::geteuid());
      EXPECT_TRUE(test::ReadWholeFile(target.string()) == expected);
    }
  }
}

}  // namespace
}  // namespace velarin
