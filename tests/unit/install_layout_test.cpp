// `cmake --install` lays out the programs and every plug-in library in one
// folder, so that an installed viewer finds its decoder, demultiplexers and
// checker as a built one does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixtures.h"

namespace velarin {
namespace {

namespace fs = std::filesystem;

TEST(InstallLayout, ProgramsAndPlugInsShareTheirFolderAndWork) {
  const fs::path prefix = fs::path(::testing::TempDir()) / ("velarin-install-" + std::to_string(::getpid()));
  fs::remove_all(prefix);
  std::string out;
  ASSERT_EQ(test::RunCommand(std::string("'") + VELARIN_CMAKE_COMMAND + "' --install '" + VELARIN_BUILD_DIR +
                                 "' --prefix '" + prefix.string() + "' 2>&1",
                             &out),
            0)
      << out;
  const fs::path programs = prefix / "lib" / "velarin";
  for (const char* file : {"velarin-cli", "Halvern.zebl", "zeb_val_avc.so", "mc_bc_dec_avc.so", "zeb_demux_mp4.so",
                           "mc_demux_mp4.so", "zeb_demux_prores.so", "zeb_demux_mxf.so", "mc_demux_mxf.so",
                           "zeb_demux_wav.so", "zeb_demux_avi.so", "zeb_demux_asf.so", "mc_demux_asf.so",
                           "zeb_demux_mp2.so", "mc_demux_mp2.so", "zeb_demux_mkv.so"})
    EXPECT_TRUE(fs::exists(programs / file)) << file;
  EXPECT_TRUE(fs::is_symlink(prefix / "bin" / "velarin-cli"));

  // The installed command line finds the checker and, through it, the decoder.
  const std::string stream = test::X264Stream("install_layout.264", "--keyint 10", 12);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  ASSERT_EQ(test::RunCommand("'" + (prefix / "bin" / "velarin-cli").string() + "' validate '" + stream +
                                 "' --only nal,decode --format csv 2>&1",
                             &out),
            0)
      << out;
  EXPECT_NE(out.find("Halvern,Info"), std::string::npos) << out;
  EXPECT_EQ(out.find("cannot be loaded"), std::string::npos) << out;
  fs::remove_all(prefix);
}

}  // namespace
}  // namespace velarin
