// The commands that take one unit by --index or --offset (tree, snapshot)
// read the choice the same way and refuse the same bad values; the commands
// that decode into a file (decode, snapshot) never write over their input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "cli_run.h"
#include "fixtures.h"

namespace velarin {
namespace {

using test::Cli;
namespace fs = std::filesystem;

TEST(UnitChoiceCli, TreeAndSnapshotRefuseTheSameBadValues) {
  const std::string stream = test::X264Stream("unit-choice.264", "--keyint 4 --bframes 0", 4, "64x48");
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const int64_t size = static_cast<int64_t>(fs::file_size(stream));
  const std::string out = (test::FreshFolder("unit-choice") / "shot.bmp").string();
  struct TCase {
    std::string Choice;
    int Status;
    std::string Said;
  };
  const TCase cases[] = {
      {"--index -1", 1, "has no NAL unit -1"},
      {"--index 100000", 1, "has no NAL unit 100000"},
      {"--index x", 2, ""},
      {"--offset 0x7", 1, "no NAL unit starts at offset"},                           // inside the first unit
      {"--offset " + std::to_string(size + 16), 1, "no NAL unit starts at offset"},  // past the end
      {"--offset -1", 1, "no NAL unit starts at offset"},
      {"--offset zz", 2, ""},
  };
  for (const TCase& c : cases) {
    for (const std::string& command :
         {"tree " + stream + " " + c.Choice, "snapshot " + stream + " " + c.Choice + " " + out}) {
      SCOPED_TRACE(command);
      const test::TCliRun run = Cli(command);
      EXPECT_EQ(run.Status, c.Status) << run.Said;
      EXPECT_NE(run.Said.find(c.Said), std::string::npos) << run.Said;
      EXPECT_FALSE(fs::exists(out));
    }
  }
  // A good choice: both commands take the unit; an offset inside its start
  // code stands for it.
  for (const char* choice : {"--index 0", "--offset 0x0", "--offset 0x1"}) {
    SCOPED_TRACE(choice);
    EXPECT_EQ(Cli("tree " + stream + " " + choice).Status, 0);
    const test::TCliRun shot = Cli("snapshot " + stream + " " + std::string(choice) + " " + out);
    EXPECT_EQ(shot.Status, 0) << shot.Said;
    EXPECT_TRUE(fs::exists(out));
    fs::remove(out);
  }
}

TEST(UnitChoiceCli, DecodeAndSnapshotNeverWriteOverTheirInput) {
  const std::string source = test::X264Stream("no-overwrite.264", "--keyint 4 --bframes 0", 4, "64x48");
  if (source.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const fs::path folder = test::FreshFolder("no-overwrite");
  // Named as a picture, so that snapshot takes the name as its output.
  const fs::path input = folder / "input.png";
  fs::copy_file(source, input);
  const std::vector<uint8_t> original = test::ReadWholeFile(input.string());
  // The input under other names: a hard link and a symbolic link.
  ASSERT_EQ(::link(input.c_str(), (folder / "hard.png").c_str()), 0);
  fs::create_symlink(input, folder / "soft.png");
  for (const char* name : {"input.png", "hard.png", "soft.png"}) {
    const std::string target = (folder / name).string();
    for (const std::string& command : {"decode --fourcc bgra " + input.string() + " " + target,
                                       "snapshot " + input.string() + " --index 0 " + target}) {
      SCOPED_TRACE(command);
      const test::TCliRun run = Cli(command);
      EXPECT_NE(run.Status, 0) << run.Said;
      EXPECT_NE(run.Said.find("is the input file itself"), std::string::npos) << run.Said;
      EXPECT_TRUE(test::ReadWholeFile(input.string()) == original) << "the input changed";
      EXPECT_TRUE(fs::is_symlink(folder / "soft.png"));
    }
  }
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 3u) << "no temporary file is left";
}

}  // namespace
}  // namespace velarin
