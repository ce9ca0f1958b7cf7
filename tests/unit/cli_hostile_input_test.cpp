// The command line on input that changes, blocks or misleads, and on output
// that cannot be written: every such run ends, says what happened, exits
// non-zero, and leaves no file behind that the user did not ask for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "bit_writer.h"
#include "fixtures.h"
#include "nal_split.h"

// posix_spawn below passes this to the child, so velarin-cli runs with the test's own environment.
extern char** environ;

namespace velarin {
namespace {
namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

// One command line's outcome: status is what test::RunCommand answers for the shell line, which is
// 124 when timeout stops the command after 60 seconds.
struct TRun {
  int status;
  std::string said;  // standard output and error together
};

// A hang fails the run (timeout's 124) instead of the test run.
TRun Cli(const std::string& Arguments, const std::string& Redirect = "2>&1") {
  TRun run;
  // Redirect is appended after the arguments, so its order of redirections decides what lands in
  // said; the default 2>&1 sends standard error to the same place as standard output.
  run.status =
      test::RunCommand("timeout 60 " + std::string(VELARIN_CLI_PATH) + " " + Arguments + " " + Redirect, &run.said);
  return run;
}

// Upper-case hexadecimal with a 0x prefix and no padding, e.g. 300 gives "0x12C"; the command line
// is given offsets in this form.
std::string Hex(int64_t Value) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << Value;
  return text.str();
}

// A fresh, empty folder of the fixture folder.
fs::path FreshFolder(const std::string& Name) {
  // The folder is the fixture's path plus ".d"; it is emptied first so that files left by an
  // earlier run cannot make Entries report output that this run did not write.
  const fs::path folder = fs::path(test::WriteFixture(Name, {})).string() + ".d";
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Names only, in the directory's own order; the callers compare against at most one name, so that
// order does not matter.
std::vector<std::string> Entries(const fs::path& Folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Folder)) names.push_back(entry.path().filename().string());
  return names;
}

// Where the units of Bytes begin, by the reference split.
std::vector<int64_t> UnitOffsets(const TBytes& Bytes) {
  std::vector<int64_t> offsets;
  for (const test::TNALSpan& unit : test::SplitNALUnits(Bytes)) offsets.push_back(static_cast<int64_t>(unit.Offset));
  return offsets;
}

// Opening a FIFO for reading blocks until a writer appears, and none ever does here, so any
// command that opens it before checking its kind hangs until timeout gives 124.
TEST(CliHostileInput, AFifoIsRefusedAtOnceByEveryCommand) {
  const fs::path folder = FreshFolder("fifo");
  const std::string fifo = (folder / "stream.264").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string out = (folder / "out.264").string();
  for (const std::string& arguments :
       {"probe " + fifo, "summary " + fifo, "nals " + fifo, "frames " + fifo, "tree " + fifo + " --index 0",
        "page " + fifo, "find " + fifo + " --type 7", "remove --type sei " + fifo + " " + out,
        "extract " + fifo + " --offset 0 " + out, "mvs " + fifo}) {
    const TRun run = Cli(arguments);
    EXPECT_NE(run.status, 124) << arguments << " blocked on the FIFO";
    EXPECT_NE(run.status, 0) << arguments;
    EXPECT_NE(run.said.find("is not a regular file"), std::string::npos) << arguments << " said: " << run.said;
  }
  // Only the FIFO is left, so neither remove nor extract created its output file before refusing.
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"stream.264"});
}

TEST(CliHostileInput, OutputThatCannotBeWrittenIsAnError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string stream = test::X264Stream("hostile-full.264", "--keyint 10", 10);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  for (const std::string& arguments :
       {"nals " + stream, "dump " + stream, "frames " + stream, "gops " + stream, "summary " + stream,
        "tree " + stream + " --index 0", "probe " + stream, "page " + stream, "find " + stream + " --type 7",
        "mvs " + stream}) {
    // 2>&1 comes first, so standard error goes to the captured output; only then is standard
    // output moved to /dev/full, where every write fails with ENOSPC.
    const TRun run = Cli(arguments, "2>&1 >/dev/full");
    EXPECT_NE(run.status, 0) << arguments;
    // The reason is that of the failed write, whichever flush met it first.
    EXPECT_NE(run.said.find("cannot write the output: No space left on device"), std::string::npos)
        << arguments << " said: " << run.said;
  }
}

TEST(CliHostileInput, RemoveAppliesTheFormatTestAndSaysWhenNothingWasKept) {
  const std::string stream = test::X264Stream("hostile-remove.264", "--keyint 10", 10);
  const std::string mp4 = test::Container(stream, "hostile-remove.mp4");
  if (mp4.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  // The bytes are all the same non-zero value, so the file holds no start code at all.
  const std::string noStartCode = test::WriteFixture("hostile-no-start-code.bin", TBytes(100000, 0x5A));
  const fs::path folder = FreshFolder("remove-format");
  const std::string out = (folder / "out.264").string();
  struct TCase {
    std::string Arguments;
    std::string Message;
  };
  // The container is refused, the file without start codes is refused unless forced, and when
  // forced, nothing is written since no unit was kept.
  const TCase cases[] = {
      {"remove --type sei " + mp4 + " " + out, "QuickTime/MP4 container; extract its video stream first"},
      {"remove --type sei " + noStartCode + " " + out, "This is not a valid AVC/H.264 video stream"},
      {"remove --type sei --force " + noStartCode + " " + out, "no NAL unit of " + noStartCode + " was kept"},
  };
  for (const TCase& c : cases) {
    const TRun run = Cli(c.Arguments);
    EXPECT_NE(run.status, 0) << c.Arguments;
    EXPECT_NE(run.said.find(c.Message), std::string::npos) << c.Arguments << " said: " << run.said;
    // Checked after each case, so each failing run must leave nothing behind, not even a temporary
    // file.
    EXPECT_TRUE(Entries(folder).empty()) << c.Arguments;
  }
  // This run must come last: it creates out, which would break the empty-folder check above.
  const TRun forced = Cli("remove --type sei --force " + stream + " " + out);
  EXPECT_EQ(forced.status, 0) << forced.said;
  EXPECT_TRUE(fs::exists(out));
}

TEST(CliHostileInput, ASignalStopsRemoveAndLeavesNoFile) {
  // An SEI unit with an 8 GiB hole for a body: remove drops it while the
  // filter crawls through the zeros, so the job runs long enough to be
  // interrupted and writes almost nothing.
  const fs::path folder = FreshFolder("remove-signal");
  const std::string input = (folder / "input.264").string();
  {
    const std::string stream = test::X264Stream("hostile-signal.264", "--keyint 10", 3);
    if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
    fs::copy_file(stream, input);
    std::ofstream file(input, std::ios::binary | std::ios::app);
    // A four-byte start code, a header byte whose low five bits give type 6 (SEI), and one body
    // byte.
    const char sei[] = {0, 0, 0, 1, 0x06, 0x05};
    file.write(sei, sizeof sei);
  }
  // truncate extends the file past the appended bytes with a hole that reads as zeros, so the SEI
  // unit runs on to the 8 GiB end.
  ASSERT_EQ(::truncate(input.c_str(), int64_t{8} << 30), 0);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string out = (folder / "out.264").string();
    const std::string cli = VELARIN_CLI_PATH;
    std::vector<std::string> words = {cli, "remove", "--type", "sei", input, out};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File descriptor 2 of the child goes to /dev/null, so its messages do not mix into the test's
    // output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, cli.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Signal once the temporary output exists, that is, once the job runs.
    bool started = false;
    // Polls for up to 3000 × 10 ms, 30 seconds, for a second entry beside input.264, which is the
    // job's temporary output.
    for (int i = 0; i < 3000 && !started; ++i) {
      started = Entries(folder).size() > 1;
      if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(started) << "no temporary output appeared";
    // A further 200 ms so the signal arrives while the job is under way, not during its setup.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(::kill(child, signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must end by the very signal it was sent, not by an exit status of its own.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal << ", status " << status;
    // The temporary output is gone and no out.264 exists, for each of the three signals in turn.
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"input.264"}) << "signal " << signal;
  }
  fs::remove_all(folder);
}

TEST(CliHostileInput, AnOffsetInsideAStartCodeStandsForItsUnit) {
  const std::string stream = test::X264Stream("hostile-offsets.264", "--keyint 10", 10);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const TBytes bytes = test::ReadWholeFile(stream);
  const std::vector<int64_t> units = UnitOffsets(bytes);
  ASSERT_GT(units.size(), 3u);
  const int64_t pps = units[1];  // x264: SPS, PPS, SEI, slice, all with four-byte start codes
  // A four-byte start code has a zero at +2; a three-byte one would have its 1 there, which would
  // move the header byte.
  ASSERT_EQ(bytes[pps + 2], 0);
  // With four start code bytes, the header is at +4; type 8 is a PPS.
  ASSERT_EQ(bytes[pps + 4] & 0x1F, 8);
  // The length runs from this unit's start code to the next unit's start, start code included.
  const int64_t ppsLength = units[2] - pps;
  const std::string unitLine = Hex(pps).substr(2);
  const TRun tree = Cli("tree " + stream + " --offset " + Hex(pps));
  ASSERT_EQ(tree.status, 0);
  const fs::path folder = FreshFolder("offsets");
  // Each of the four start code bytes must stand for the PPS in find, page, tree and extract
  // alike.
  for (int64_t inside = pps; inside < pps + 4; ++inside) {
    const std::string at = Hex(inside);
    const TRun find = Cli("find " + stream + " --type 8 --from " + at);
    EXPECT_EQ(find.status, 0) << at;
    // find's line begins with the unit's offset, padded to 16 hex digits, and its length; e.g. a
    // PPS at 28 of 9 bytes gives "0x000000000000001C 9 ".
    char expected[64];
    std::snprintf(expected, sizeof expected, "0x%016llX %lld ", static_cast<long long>(pps),
                  static_cast<long long>(ppsLength));
    EXPECT_EQ(find.said.rfind(expected, 0), 0u) << at << " found " << find.said;
    const TRun page = Cli("page " + stream + " --format csv --rows 1 --at " + at);
    std::snprintf(expected, sizeof expected, "0x%016llX,%lld,", static_cast<long long>(pps),
                  static_cast<long long>(ppsLength));
    EXPECT_NE(page.said.find(expected), std::string::npos) << at << " page " << page.said;
    EXPECT_EQ(Cli("tree " + stream + " --offset " + at).said, tree.said) << at;
    const std::string out = (folder / ("unit-" + at)).string();
    EXPECT_EQ(Cli("extract " + stream + " --offset " + at + " " + out).status, 0) << at;
    // The extracted file is the whole unit, its start code included.
    EXPECT_EQ(test::ReadWholeFile(out), TBytes(bytes.begin() + pps, bytes.begin() + pps + ppsLength)) << at;
  }
  // The header byte is inside the unit, past its start code: the next PPS.
  const TRun after = Cli("find " + stream + " --type 8 --from " + Hex(pps + 4));
  EXPECT_EQ(after.said.find(Hex(pps).substr(2)), std::string::npos) << after.said;
}

// The x264 stream, a filler unit of FillerBytes, the x264 stream again.
std::string StreamWithLongUnit(const std::string& Name, int64_t FillerBytes, int64_t& UnitOffset, int64_t& UnitLength) {
  const std::string stream = test::X264Stream("hostile-long-head.264", "--keyint 10", 3);
  if (stream.empty()) return "";
  const TBytes head = test::ReadWholeFile(stream);
  const std::string path = test::WriteFixture(Name, head);
  std::ofstream file(path, std::ios::binary | std::ios::app);
  // A four-byte start code and a header byte whose low five bits give type 12, filler data.
  const char header[] = {0, 0, 0, 1, 0x0C};
  file.write(header, sizeof header);
  // The body is written in 1 MiB chunks, the last one cut to what is left; 0xFF bytes never form a
  // start code.
  const std::string ff(1 << 20, '\xFF');
  for (int64_t left = FillerBytes; left > 0; left -= static_cast<int64_t>(ff.size()))
    file.write(ff.data(), static_cast<std::streamsize>(std::min<int64_t>(left, ff.size())));
  // One closing byte after the filler, counted in UnitLength.
  file.put('\x80');
  file.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // The long unit begins where the copied stream ends.
  UnitOffset = static_cast<int64_t>(head.size());
  // Five bytes of start code and header, the filler, and the closing byte; e.g. 30 MiB of filler
  // gives 31457280 + 6 = 31457286.
  UnitLength = 5 + FillerBytes + 1;
  return path;
}

TEST(CliHostileInput, AUnitLongerThanThePageWindowKeepsItsTrueLength) {
  int64_t offset = 0, length = 0;
  const std::string path = StreamWithLongUnit("hostile-30mib.264", 30 << 20, offset, length);
  if (path.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  char row[64];
  std::snprintf(row, sizeof row, "0x%016llX,%lld,", static_cast<long long>(offset), static_cast<long long>(length));
  const TRun nals = Cli("nals --format csv " + path);
  EXPECT_NE(nals.said.find(row), std::string::npos) << "nals";
  // At the unit's start, at the last byte of the unit before it, and inside its start code; a page
  // of four rows from each must show the long unit's full length.
  for (const int64_t at : {offset, offset - 1, offset + 2}) {
    const TRun page = Cli("page --format csv --rows 4 " + path + " --at " + Hex(at));
    EXPECT_NE(page.said.find(row), std::string::npos) << "page at " << Hex(at) << ": " << page.said;
  }
  const fs::path folder = FreshFolder("long-unit");
  const std::string out = (folder / "unit.264").string();
  const TRun extract = Cli("extract " + path + " --offset " + Hex(offset) + " " + out);
  ASSERT_EQ(extract.status, 0) << extract.said;
  const TBytes unit = test::ReadWholeFile(out);
  // The whole unit is written, far more than the page window holds.
  ASSERT_EQ(static_cast<int64_t>(unit.size()), length);
  EXPECT_EQ(unit[4], 0x0C);
  EXPECT_EQ(unit.back(), 0x80);
  fs::remove(path);
}

TEST(CliHostileInput, ExtractRefusesAUnitOverTheLimitWhateverThePageWindow) {
  int64_t offset = 0, length = 0;
  const std::string path = StreamWithLongUnit("hostile-101mib.264", 101 << 20, offset, length);
  if (path.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const fs::path folder = FreshFolder("too-big");
  // 101 MiB of filler is over the limit that extract enforces.
  const TRun extract = Cli("extract " + path + " --offset " + Hex(offset) + " " + (folder / "unit.264").string());
  EXPECT_NE(extract.status, 0);
  EXPECT_NE(extract.said.find("AU too big"), std::string::npos) << extract.said;
  // The refusal leaves no output file in the folder.
  EXPECT_TRUE(Entries(folder).empty());
  fs::remove(path);
}

TEST(CliHostileInput, MessagesNameTheFileAndTheLogStaysForVerbose) {
  const TRun missing = Cli("probe /nonexistent/missing.264");
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.said.find("/nonexistent/missing.264: file not found."), std::string::npos) << missing.said;

  // An SEI whose payloadSize runs past the unit: the parser logs a line.
  const std::string stream = test::X264Stream("hostile-log-head.264", "--keyint 10", 1);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  TBytes bytes = test::ReadWholeFile(stream);
  // The appended unit starts where the stream ends, so this is its offset for tree.
  const int64_t sei = static_cast<int64_t>(bytes.size());
  const TBytes unit = test::MakeNAL(0x06, {0x06, 0x28, 0xC4, 0x80});
  bytes.insert(bytes.end(), unit.begin(), unit.end());
  const std::string path = test::WriteFixture("hostile-log.264", bytes);
  const TRun quiet = Cli("tree " + path + " --offset " + Hex(sei));
  EXPECT_EQ(quiet.status, 0);
  // Without --verbose, the parser's log line stays out of the output, and the command still
  // succeeds.
  EXPECT_EQ(quiet.said.find("Error in"), std::string::npos) << quiet.said;
  const TRun verbose = Cli("tree --verbose " + path + " --offset " + Hex(sei));
  EXPECT_NE(verbose.said.find("vld: Error in Parse_sei_message - payloadSize larger than the data left"),
            std::string::npos)
      << verbose.said;
}

}  // namespace
}  // namespace velarin
