// `velarin-cli demux --stream` while it runs: stopped by SIGSTOP once its
// temporary output holds some bytes, so that what happens next (a signal, the
// input cut) meets an extraction under way, whatever the machine's speed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "long_stream.h"

extern char** environ;

namespace velarin {
namespace {

namespace fs = std::filesystem;

// The files in Folder whose names hold Part.
std::vector<fs::path> FilesNamed(const fs::path& Folder, const std::string& Part) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(Folder))
    if (entry.path().filename().string().find(Part) != std::string::npos) files.push_back(entry.path());
  return files;
}

class DemuxCommandRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string stream = test::LongTransportStream();
    if (stream.empty()) GTEST_SKIP() << "ffmpeg with libx264 missing";
    FFolder = test::FreshFolder("demux_run");
    // A copy of its own: one test cuts it.
    FInput = FFolder / "long.ts";
    fs::copy_file(stream, FInput);
    FOut = FFolder / "out" / "stream.264";
    fs::create_directories(FOut.parent_path());
  }
  void TearDown() override {
    if (FPid > 0) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, nullptr, 0);
    }
    if (!FFolder.empty()) fs::remove_all(FFolder);
  }

  // Starts the extraction and stops the process once its temporary file has
  // bytes; false when it ended before that.
  bool StartAndStopMidway() {
    const std::string cli = VELARIN_CLI_PATH, input = FInput.string(), out = FOut.string(),
                      errors = (FFolder / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char* argv[] = {cli.c_str(), "demux", input.c_str(), "--stream", "0", out.c_str(), nullptr};
    const int spawned = posix_spawn(&FPid, cli.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    for (;;) {
      int status = 0;
      if (::waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        return false;
      }
      const auto temporary = FilesNamed(FOut.parent_path(), ".velarin-");
      std::error_code error;
      if (!temporary.empty() && fs::file_size(temporary.front(), error) > 0 && !error) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(FPid, SIGSTOP);
    int status = 0;
    return ::waitpid(FPid, &status, WUNTRACED) == FPid && WIFSTOPPED(status);
  }
  // Lets the process go on and answers its wait status.
  int ContinueToTheEnd() {
    ::kill(FPid, SIGCONT);
    int status = 0;
    ::waitpid(FPid, &status, 0);
    FPid = -1;
    return status;
  }
  std::string Errors() const {
    std::ifstream in(FFolder / "stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path FFolder, FInput, FOut;
  pid_t FPid = -1;
};

TEST_F(DemuxCommandRun, SignalsEndItWithoutLeavingFiles) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ASSERT_TRUE(StartAndStopMidway()) << Errors();
    ::kill(FPid, signal);
    const int status = ContinueToTheEnd();
    ASSERT_TRUE(WIFSIGNALED(status)) << Errors();
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_NE(Errors().find("interrupted; " + FOut.string() + " was not written"), std::string::npos) << Errors();
    EXPECT_TRUE(fs::is_empty(FOut.parent_path()));
  }
}

TEST_F(DemuxCommandRun, AnInputCutWhileItIsReadIsAnError) {
  ASSERT_TRUE(StartAndStopMidway()) << Errors();
  const uintmax_t half = fs::file_size(FInput) / 2;
  fs::resize_file(FInput, half);
  const int status = ContinueToTheEnd();
  ASSERT_TRUE(WIFEXITED(status)) << Errors();
  EXPECT_EQ(WEXITSTATUS(status), 1) << Errors();
  EXPECT_NE(Errors().find(FInput.string() + " shrank while it was read"), std::string::npos) << Errors();
  EXPECT_NE(Errors().find("now has " + std::to_string(half) + ";"), std::string::npos) << Errors();
  EXPECT_TRUE(fs::is_empty(FOut.parent_path()));
}

}  // namespace
}  // namespace velarin
