// The generated fixtures: "" is for a missing tool only; a tool that is there
// and fails makes the test that asked for the fixture fail.
#include "fixtures.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

namespace velarin::test {
namespace {

TEST(Fixtures, AFailingGeneratorFailsTheTestWithItsCommandAndOutput) {
  if (!HaveProgram("x264") || !HaveProgram("ffmpeg")) GTEST_SKIP() << "x264 or ffmpeg missing";
  struct TCase {
    const char* Name;
    std::function<std::string()> Make;
    const char* Output;  // part of what the failing tool says
  } cases[] = {
      {"x264 option", [] { return X264Stream("fixtures_bad_option.264", "--no-such-option"); }, "unrecognized option"},
      {"ffmpeg filter", [] { return FfmpegFixture("fixtures_bad_filter.mp4", "-f lavfi -i no_such_filter -f mp4"); },
       "No such filter"},
      {"container format",
       [] { return Container(X264Stream("fixtures_source.264", "", 2), "fixtures_bad.nosuchformat"); },
       "Requested output format"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string path = "unset";
    EXPECT_NONFATAL_FAILURE(path = c.Make(), "the fixture command failed");
    EXPECT_EQ(path, "");
    // The failure names the command and carries the tool's own words.
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      c.Make();
    }
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find("ffmpeg -v error"), std::string::npos) << message;
    EXPECT_NE(message.find(c.Output), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace velarin::test
