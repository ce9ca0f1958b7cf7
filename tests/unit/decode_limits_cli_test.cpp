// velarin-cli decode, snapshot and validate on streams that cost a decoder
// memory without a bound (delimiters by the hundred thousand, a frame size no
// level allows), decode's failures, and its signals: each run in a child
// process whose peak memory the kernel reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "decode_fixtures.h"
#include "fixtures.h"

extern char** environ;

namespace velarin {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

struct TChild {
  pid_t Pid = -1;
  std::string Said;  // standard output and error
  int Status = 0;
  int64_t PeakKiB = 0;
};

// Starts velarin-cli with Arguments, its output going to a file.
TChild Start(const std::vector<std::string>& Arguments) {
  TChild child;
  const std::string log = test::WriteFixture("cli_child.log", {});
  std::vector<std::string> words = {VELARIN_CLI_PATH};
  words.insert(words.end(), Arguments.begin(), Arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (posix_spawn(&child.Pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.Pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  child.Said = log;
  return child;
}

// Waits for the child: its status, its peak resident memory and what it said.
void Finish(TChild& Child) {
  struct rusage usage {};
  ::wait4(Child.Pid, &Child.Status, 0, &usage);
  Child.PeakKiB = usage.ru_maxrss;
  const TBytes said = test::ReadWholeFile(Child.Said);
  Child.Said.assign(said.begin(), said.end());
}

TChild RunCli(const std::vector<std::string>& Arguments) {
  TChild child = Start(Arguments);
  EXPECT_GT(child.Pid, 0);
  if (child.Pid > 0) Finish(child);
  return child;
}

bool Running(pid_t Pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(Pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

int ExitCode(const TChild& Child) { return WIFEXITED(Child.Status) ? WEXITSTATUS(Child.Status) : -1; }

// Far above what these streams need (about 100 MB; a sanitized build keeps up
// to 256 MB of freed memory in quarantine besides), far below what they took
// unbounded (1.6 GB, 2.6 GB sanitized).
constexpr int64_t kPeakBoundKiB = 600 * 1024;

TEST(DecodeLimitsCli, DelimitersByTheHundredThousandTakeBoundedMemory) {
  const std::string picture = test::X264Stream("one_idr.264", "--keyint 1", 1, "320x240");
  if (picture.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TBytes bytes = test::ReadWholeFile(picture);
  const TBytes delimiters = test::AccessUnitDelimiters(400000);
  bytes.insert(bytes.end(), delimiters.begin(), delimiters.end());
  const std::string stream = test::WriteFixture("one_idr_400k_aud.264", bytes);
  const fs::path folder = test::FreshFolder("aud-outputs");
  const std::string raw = (folder / "out.rgb").string(), shot = (folder / "out.bmp").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"decode", "--fourcc", "bgra", stream, raw}, raw + ": 1 pictures"},
      {{"snapshot", "--index", "0", stream, shot}, shot + ": 320 x 240"},
      {{"validate", "--only", "decode", stream}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const TChild child = RunCli(c.arguments);
    EXPECT_EQ(ExitCode(child), 0) << child.Said;
    EXPECT_NE(child.Said.find(c.said), std::string::npos) << child.Said;
    EXPECT_LT(child.PeakKiB, kPeakBoundKiB);
  }
  EXPECT_EQ(fs::file_size(raw), 320u * 240 * 4);
}

TEST(DecodeLimitsCli, AFrameSizeNoLevelAllowsIsRefusedWithAMessage) {
  // 512 x 512 macroblocks (8192 x 8192 pixels), where level 6.2 ends at 139,264.
  TBytes bytes = test::ParameterSets(512, 512);
  const TBytes slice = test::IdrSlice(2200);
  bytes.insert(bytes.end(), slice.begin(), slice.end());
  const std::string stream = test::WriteFixture("huge_frame.264", bytes);
  const fs::path folder = test::FreshFolder("huge-frame");
  const std::string limit = "larger than any level allows (more than 139264 macroblocks)";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string said;
  } cases[] = {
      {{"decode", "--fourcc", "bgra", stream, (folder / "out.rgb").string()},
       1,
       "velarin-cli: The pictures of " + stream + " are " + limit + "; they are not decoded."},
      {{"snapshot", "--index", "2", stream, (folder / "out.bmp").string()},
       1,
       "velarin-cli: the picture of the access unit at 0x0000000000000017 is " + limit + "; it is not decoded"},
      {{"validate", "--only", "decode", stream},
       1,
       "the decoder refused the access unit of " + std::to_string(bytes.size()) + " bytes: its picture is " + limit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const TChild child = RunCli(c.arguments);
    EXPECT_EQ(ExitCode(child), c.status) << child.Said;
    EXPECT_NE(child.Said.find(c.said), std::string::npos) << child.Said;
    EXPECT_LT(child.PeakKiB, kPeakBoundKiB);
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

// A write that fails halfway (a file size limit stands for a full disk): the
// decode ends, says why, and leaves nothing.
TEST(DecodeLimitsCli, AWriteThatFailsHalfwayEndsTheDecodeWithItsReason) {
  const std::string stream = test::X264Stream("decode_write_fails.264", "--bframes 2", 30, "320x240");
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  if (!test::HaveProgram("prlimit")) GTEST_SKIP() << "prlimit is not installed";
  const fs::path folder = test::FreshFolder("decode-write-fails");
  const std::string out = (folder / "out.rgb").string();
  std::string said;
  // Ten pictures fit; SIGXFSZ is ignored, so the write fails with EFBIG.
  const int status =
      test::RunCommand("trap '' XFSZ; prlimit --fsize=" + std::to_string(10 * 320 * 240 * 4) + " " + VELARIN_CLI_PATH +
                           " decode --fourcc bgra '" + stream + "' '" + out + "' 2>&1",
                       &said);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("velarin-cli: Cannot write " + out + ": File too large."), std::string::npos) << said;
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST(DecodeLimitsCli, FailuresExitWithAReasonAndWriteNothing) {
  const std::string stream = test::X264Stream("decode_failures.264", "--bframes 2", 10, "320x240");
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::string noPicture = test::WriteFixture("no_picture.264", test::ParameterSets(20, 15));
  const fs::path folder = test::FreshFolder("decode-failures");
  const std::string file = (folder / "a-file").string();
  fs::copy_file(stream, file);
  const std::string existing = (folder / "existing.rgb").string();
  struct Case {
    std::string input, output, said;
  } cases[] = {
      {stream, file + "/out.rgb", "velarin-cli: Cannot write " + file + "/out.rgb: Not a directory."},
      {noPicture, existing, "velarin-cli: No picture could be decoded from " + noPicture + "."},
      {file, file, "is the input file itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    {
      std::FILE* keep = std::fopen(existing.c_str(), "wb");
      ASSERT_NE(keep, nullptr);
      std::fputs("kept", keep);
      std::fclose(keep);
    }
    const TChild child = RunCli({"decode", "--fourcc", "yuy2", c.input, c.output});
    EXPECT_EQ(ExitCode(child), 1) << child.Said;
    EXPECT_NE(child.Said.find(c.said), std::string::npos) << child.Said;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a-file", "existing.rgb"}));
    EXPECT_EQ(fs::file_size(existing), 4u);
    EXPECT_EQ(test::ReadWholeFile(file), test::ReadWholeFile(stream));
  }
}

TEST(DecodeLimitsCli, ASignalDuringADecodeRemovesItsTemporaryFile) {
  // Long enough to be running still when its temporary file is seen.
  const std::string stream = test::X264Stream("decode_signal.264", "--qp 2 --keyint 250", 120, "1280x720");
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const fs::path folder = test::FreshFolder("decode-signal");
    TChild child = Start({"decode", "--fourcc", "bgra", stream, (folder / "out.rgb").string()});
    ASSERT_GT(child.Pid, 0);
    // The temporary file appears once the decode has begun.
    bool begun = false;
    while (!begun && Running(child.Pid)) {
      begun = !fs::is_empty(folder);
      if (!begun) ::usleep(2000);
    }
    ASSERT_TRUE(begun) << "the decode ended before its temporary file was seen";
    ::kill(child.Pid, signal);
    Finish(child);
    EXPECT_TRUE(WIFSIGNALED(child.Status) && WTERMSIG(child.Status) == signal) << child.Said;
    EXPECT_NE(child.Said.find("interrupted; " + (folder / "out.rgb").string() + " was not written"), std::string::npos)
        << child.Said;
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

}  // namespace
}  // namespace velarin
