// The command line on a stream file that changes while a command reads it: a
// file cut short gives a message and a failing status after the units that were
// there; bytes appended are not listed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"

namespace velarin {
namespace {

namespace fs = std::filesystem;

std::string Temp(const std::string& Name) {
  return (fs::temp_directory_path() / ("velarin_cli_change_" + std::to_string(::getpid()) + "_" + Name)).string();
}

// Units of assorted sizes, repeated to Bytes.
void WriteStream(const std::string& Path, int64_t Bytes) {
  std::vector<char> block;
  for (int i = 0; block.size() < (1u << 20); ++i) {
    block.insert(block.end(), {0, 0, 0, 1, static_cast<char>(i % 3 ? 0x41 : 0x06)});
    block.insert(block.end(), static_cast<size_t>(100 + (i * 7919) % 9000), static_cast<char>(0x80 | i));
  }
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  for (int64_t n = 0; n < Bytes; n += static_cast<int64_t>(block.size()))
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

std::string ReadText(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts velarin-cli with Arguments and Stream, waits until it walks the file
// (three threads: the walk and its reader beside the main one, so the file's
// size at open is taken), runs Change on the file, and waits for the command's
// end. Answers its exit status.
int CommandWhile(const std::string& Arguments, const std::string& Stream, const std::string& Change,
                 const std::string& Out, const std::string& Err) {
  const std::string script =
      std::string(VELARIN_CLI_PATH) + " " + Arguments + " '" + Stream + "' >'" + Out + "' 2>'" + Err + "' & pid=$!; " +
      "while [ \"$(ls /proc/$pid/task 2>/dev/null | wc -l)\" -lt 3 ] && kill -0 $pid 2>/dev/null; "
      "do sleep 0.005; done; " +
      Change + "; wait $pid; echo $? >'" + Out + ".status'";
  if (test::RunCommand(script) != 0) return -1;
  return std::stoi(ReadText(Out + ".status"));
}

int NalsWhile(const std::string& Stream, const std::string& Change, const std::string& Out, const std::string& Err) {
  return CommandWhile("nals --force --format csv", Stream, Change, Out, Err);
}

TEST(CliFileChange, ShrinkGivesAMessageAndAFailingStatus) {
  const std::string stream = Temp("shrink.264"), out = Temp("shrink.csv"), err = Temp("shrink.err");
  WriteStream(stream, int64_t{512} << 20);
  const std::string opened = std::to_string(fs::file_size(stream));
  const int64_t cut = 1 << 20;
  const int status = NalsWhile(stream, "truncate -s " + std::to_string(cut) + " '" + stream + "'", out, err);
  EXPECT_EQ(status, 1);
  const std::string message = ReadText(err);
  EXPECT_NE(message.find("The file has shrunk while it was being read: " + stream + " had " + opened + " bytes"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find(std::to_string(cut) + " are left"), std::string::npos) << message;
  const std::string rows = ReadText(out);
  EXPECT_GT(std::count(rows.begin(), rows.end(), '\n'), 1) << "the units read before the cut are listed";
  for (const std::string& path : {stream, out, err, out + ".status"}) fs::remove(path);
}

TEST(CliFileChange, AppendedBytesAreNotListed) {
  const std::string stream = Temp("grow.264"), copy = Temp("grow_copy.264"), out = Temp("grow.csv"),
                    err = Temp("grow.err"), want = Temp("grow_want.csv");
  WriteStream(stream, int64_t{64} << 20);
  fs::copy_file(stream, copy, fs::copy_options::overwrite_existing);
  const int status = NalsWhile(stream, "head -c 3000000 '" + copy + "' >>'" + stream + "'", out, err);
  EXPECT_EQ(status, 0) << ReadText(err);
  EXPECT_EQ(ReadText(err), "");
  ASSERT_EQ(test::RunCommand(std::string(VELARIN_CLI_PATH) + " nals --force --format csv '" + copy + "' >'" + want +
                             "' 2>/dev/null"),
            0);
  EXPECT_TRUE(ReadText(out) == ReadText(want)) << "the listing differs from that of the file as it was opened";
  for (const std::string& path : {stream, copy, out, err, want, out + ".status"}) fs::remove(path);
}

// Every command that reads the whole stream says so when the file shrinks
// under it, and fails: the listings and the dump on standard error, the
// checker in its report.
TEST(CliFileChange, EveryWholeStreamCommandReportsAShrink) {
  const std::string clean = test::X264Stream("cli-shrink.264", "--keyint 5 --qp 12", 10, "1280x720");
  if (clean.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const std::string stream = Temp("shrink-all.264"), out = Temp("shrink-all.out"), err = Temp("shrink-all.err");
  struct TCase {
    std::string Arguments;
    bool InReport;  // the message is a report row on standard output
  };
  const TCase cases[] = {{"timeline --force", false}, {"hrd --force", false},          {"bitrate --force", false},
                         {"frames --force", false},   {"dump --force", false},         {"summary --force", false},
                         {"validate", true},          {"validate --only decode", true}};
  for (const TCase& c : cases) {
    fs::copy_file(clean, stream, fs::copy_options::overwrite_existing);
    {
      const std::string copy = ReadText(clean);
      std::ofstream grow(stream, std::ios::binary | std::ios::app);
      for (int64_t n = static_cast<int64_t>(copy.size()); n < (int64_t{256} << 20);
           n += static_cast<int64_t>(copy.size()))
        grow << copy;
    }
    const std::string opened = std::to_string(fs::file_size(stream));
    const int status = CommandWhile(c.Arguments, stream, "truncate -s 1000000 '" + stream + "'", out, err);
    EXPECT_EQ(status, 1) << c.Arguments;
    const std::string said = ReadText(c.InReport ? out : err);
    // The size left is the file's now, not where the reads found its end.
    const std::string expected = c.InReport
                                     ? "The file cannot be checked: it shrank from " + opened + " to 1000000 bytes"
                                     : "The file has shrunk while it was being read: " + stream + " had " + opened +
                                           " bytes when it was opened, 1000000 are left.";
    EXPECT_NE(said.find(expected), std::string::npos) << c.Arguments << " said: " << said.substr(0, 2000);
    // No picture of the timeline and no unit of the dump lies past the cut.
    std::istringstream rows(ReadText(out));
    std::string row;
    while (std::getline(rows, row)) {
      std::istringstream cells(row);
      int64_t offset = 0, size = 0;
      if (c.Arguments == "timeline --force") {
        std::string order, display;
        if (!(cells >> order >> display >> offset >> size)) continue;  // the header
      } else if (c.Arguments == "dump --force" && row.rfind("# unit ", 0) == 0) {
        std::string unit, index, word, hex, lengthWord;
        cells >> unit >> word >> index >> word >> hex >> lengthWord >> size;
        offset = std::stoll(hex, nullptr, 16);
      } else {
        continue;
      }
      EXPECT_LE(offset + size, 1000000) << c.Arguments << ": " << row;
    }
  }
  for (const std::string& path : {stream, out, err, out + ".status"}) fs::remove(path);
}

}  // namespace
}  // namespace velarin
