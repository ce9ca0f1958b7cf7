// A unit longer than 2 GiB through the command line: nals gives its true length
// (the frame and GOP sizes built on it are 64-bit too, see the list tests). The
// unit is a sparse hole, so the file costs no disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"

namespace velarin {
namespace {

namespace fs = std::filesystem;

// The cells of the CSV row Row (0 is the first after the caption line).
std::vector<std::string> CsvRow(const std::string& Text, int Row) {
  std::istringstream lines(Text);
  std::string line;
  for (int i = 0; i <= Row + 1; ++i) std::getline(lines, line);
  std::vector<std::string> cells;
  std::istringstream cellStream(line);
  for (std::string cell; std::getline(cellStream, cell, ',');) cells.push_back(cell);
  return cells;
}

TEST(CliLongUnit, NalsGivesTheTrueLength) {
  const std::string path =
      (fs::temp_directory_path() / ("velarin_cli_long_" + std::to_string(::getpid()) + ".264")).string();
  const int64_t tail = int64_t{9} << 28;  // 2.25 GiB
  {
    std::ofstream out(path, std::ios::binary);
    const char idr[] = {0, 0, 1, 0x65, static_cast<char>(0x88)};  // I slice, first_mb_in_slice 0
    out.write(idr, sizeof idr);
  }
  fs::resize_file(path, static_cast<std::uintmax_t>(tail));
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    const char p[] = {0, 0, 1, 0x41, static_cast<char>(0x9A)};  // P slice, first_mb_in_slice 0
    out.write(p, sizeof p);
  }
  // The hole's last zero joins 00 00 01 into a four-byte code at tail - 1.
  const std::string first = std::to_string(tail - 1);
  const std::string run = std::string(VELARIN_CLI_PATH) + " ";
  std::string nals;
  ASSERT_EQ(test::RunCommand(run + "nals --force --format csv " + path, &nals), 0);
  fs::remove(path);
  EXPECT_EQ(CsvRow(nals, 0).at(1), first) << nals;
  EXPECT_EQ(CsvRow(nals, 1).at(1), "6") << nals;
}

}  // namespace
}  // namespace velarin
