// The binding of one demultiplexer library and the order in which the
// libraries are offered a file, on stand-in libraries that log their loads,
// unloads and calls.
#include "demux/zeb_demux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "demux/zeb_demux_ex.h"
#include "fixtures.h"
#include "log.h"
#include "log_capture.h"

namespace velarin {
namespace {

class ZebDemuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FEvents = std::string(::testing::TempDir()) + "demux-events-" + std::to_string(::getpid()) + ".txt";
    std::remove(FEvents.c_str());
    ::setenv("FAKE_DEMUX_EVENTS", FEvents.c_str(), 1);
    FLog.emplace();
  }
  void TearDown() override {
    FLog.reset();
    ::unsetenv("FAKE_DEMUX_EVENTS");
    std::remove(FEvents.c_str());
  }
  std::vector<std::string> Events() const {
    std::vector<std::string> lines;
    std::ifstream in(FEvents);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string FEvents;
  std::optional<test::TLogCapture> FLog;
};

const std::string kFolder = VELARIN_FAKE_DEMUX_DIR;

TEST_F(ZebDemuxTest, AcceptedByTheSecondIsNeverOfferedToLaterOnes) {
  auto demux = TZebDemuxEx::Create(kFolder, {{"fake_refuses.so", ""}, {"fake_accepts.so", ""}, {"fake_later.so", ""}});
  ASSERT_TRUE(demux);
  ASSERT_TRUE(demux->LoadFile("/any/container.mp4"));
  ASSERT_NE(demux->ZebDemux(), nullptr);
  EXPECT_EQ(demux->ZebDemux()->ZebDemuxLibraryName(), "fake_accepts.so");
  int32_t count = 0;
  EXPECT_TRUE(demux->GetStreamsCount(&count));
  EXPECT_EQ(count, 2);
  const std::vector<std::string> expected = {"fake_refuses load", "fake_refuses LoadFile", "fake_refuses unload",
                                             "fake_accepts load", "fake_accepts LoadFile"};
  EXPECT_EQ(Events(), expected);
  EXPECT_TRUE(FLog->Lines.empty()) << FLog->Lines.front();
}

TEST_F(ZebDemuxTest, AcceptedByNoneLeavesNoLibrary) {
  auto demux = TZebDemuxEx::Create(kFolder, {{"fake_refuses.so", ""}, {"absent.so", ""}});
  ASSERT_TRUE(demux);
  EXPECT_FALSE(demux->LoadFile("/any/file"));
  EXPECT_EQ(demux->ZebDemux(), nullptr);
  int32_t count = -1;
  EXPECT_FALSE(demux->GetStreamsCount(&count));
  int32_t program = 0, stream = 0, type = 0;
  EXPECT_FALSE(demux->GetStreamMediaType(0, &program, &stream, &type));
  // A library that refuses the file, or is not there at all, is no error.
  EXPECT_TRUE(FLog->Lines.empty());
}

TEST_F(ZebDemuxTest, SkippedLibrariesAndTheirLogLines) {
  // The stand-ins beside a file of the same kind of name that is no library at all.
  const std::filesystem::path folder = test::FreshFolder("demux_not_a_library");
  for (const char* library : {"fake_refuses.so", "fake_no_abort.so", "fake_accepts.so", "fake_later.so"})
    std::filesystem::copy_file(kFolder + library, folder / library);
  std::ofstream(folder / "not_a_library.so") << "LoadFile GetStreamsCount AbortDemux\n";
  struct TCase {
    TDemuxLibraryName Skipped;
    std::vector<std::string> Log;
  } cases[] = {
      // A missing companion skips the library without loading it, silently.
      {{"fake_refuses.so", "mc_missing.so"}, {}},
      // A missing export refuses the library; the other lines of the library loader end in CR LF.
      {{"fake_no_abort.so", ""}, {"Error in TZebDemux.LoadZebDemuxLibrary - fake_no_abort.so lacks the export AbortDemux."}},
      {{"not_a_library.so", ""}, {"Error in TZebDemux.LoadZebDemuxLibrary - error calling LoadLib().\r\n"}},
  };
  for (const TCase& test : cases) {
    FLog->Lines.clear();
    std::remove(FEvents.c_str());
    auto demux = TZebDemuxEx::Create(folder.string() + "/", {test.Skipped, {"fake_accepts.so", "fake_later.so"}});
    ASSERT_TRUE(demux);
    ASSERT_TRUE(demux->LoadFile("/any/file")) << test.Skipped.Library;
    EXPECT_EQ(demux->ZebDemux()->ZebDemuxLibraryName(), "fake_accepts.so");
    EXPECT_EQ(FLog->Lines, test.Log) << test.Skipped.Library;
    // Only the library that takes the file is asked to.
    for (const std::string& event : Events()) {
      if (event.find("LoadFile") != std::string::npos) {
        EXPECT_EQ(event, "fake_accepts LoadFile");
      }
    }
  }
  std::filesystem::remove_all(folder);
}

TEST_F(ZebDemuxTest, BindingLogLines) {
  {
    TZebDemux unbound("fake_accepts.so", "");
    int32_t count = 0;
    EXPECT_FALSE(unbound.LoadFile("/x"));
    EXPECT_FALSE(unbound.GetStreamsCount(&count));
    EXPECT_TRUE(unbound.UnloadFile());  // nothing bound: nothing to close
  }
  const std::vector<std::string> unboundLines = {
      "Error in TZebDemux.LoadFile - FLoadFileFunc not initialized.",
      "Error in TZebDemux.GetStreamsCount - FGetStreamsCountFunc not initialized."};
  EXPECT_EQ(FLog->Lines, unboundLines);

  FLog->Lines.clear();
  TZebDemux demux("fake_accepts.so", "");
  ASSERT_TRUE(demux.LoadZebDemuxLibrary(kFolder));
  EXPECT_FALSE(demux.LoadZebDemuxLibrary(kFolder));
  int32_t program = 0, stream = 0, type = 0;
  EXPECT_TRUE(demux.GetStreamMediaType(1, &program, &stream, &type));
  EXPECT_EQ(program, 1);
  EXPECT_EQ(stream, 0x101);
  EXPECT_EQ(type, 140);
  EXPECT_FALSE(demux.GetStreamMediaType(5, &program, &stream, &type));
  const std::vector<std::string> lines = {"Error in TZebDemux.LoadZebDemuxLibrary - library already loaded.\r\n",
                                          "Error in TZebDemux.GetStreamMediaType - FGetStreamMediaTypeFunc call..."};
  EXPECT_EQ(FLog->Lines, lines);
}

}  // namespace
}  // namespace velarin
