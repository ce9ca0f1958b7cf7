#include "document/status_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fixtures.h"
#include "index/h264_mapper_thread.h"

namespace velarin {
namespace {

TEST(StatusText, SizesCountsProgressAndSelection) {
  EXPECT_EQ(FileSizeText(0), "0 bytes");
  EXPECT_EQ(FileSizeText(12345678), "12,345,678 bytes");
  EXPECT_EQ(IndexStatusText(1, std::nullopt, std::nullopt, true, 0, 0), "1 unit, indexing 0 %");
  EXPECT_EQ(IndexStatusText(1234, 300, 25, false, 0, 0), "1,234 units, 300 frames, 25 GOPs");
  EXPECT_EQ(IndexStatusText(10, 1, 1, true, 450, 1000), "10 units, 1 frame, 1 GOP, indexing 45 %");
  // Offsets past a size that shrank never show more than 100 %.
  EXPECT_EQ(IndexStatusText(10, std::nullopt, std::nullopt, true, 5000, 1000), "10 units, indexing 100 %");
  EXPECT_EQ(IndexStatusText(5, std::nullopt, std::nullopt, true, int64_t{1} << 60, int64_t{1} << 61),
            "5 units, indexing 50 %");
  EXPECT_EQ(SelectionStatusText(0x1F40, 12), "Unit 12 at 0x0000000000001F40");
  EXPECT_EQ(SelectionStatusText(0x1F40, std::nullopt), "Unit at 0x0000000000001F40");
}

TEST(StatusText, UnitIndexComesFromTheMap) {
  const std::string stream = test::X264Stream("status_text.264", "--keyint 10", 20);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TH264MapperThread mapper;
  ASSERT_TRUE(mapper.SetH264MapperFile(stream, 0, 0));
  while (!mapper.Finished() && mapper.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_GT(mapper.MapCount(), 5);
  for (int64_t i = 0; i < mapper.MapCount(); ++i) {
    TH264Map unit{};
    ASSERT_TRUE(mapper.MapRecord(i, unit));
    EXPECT_EQ(UnitIndexAt(mapper, unit.Offset), i);
    EXPECT_EQ(UnitIndexAt(mapper, unit.Offset + 1), std::nullopt);
  }
}

}  // namespace
}  // namespace velarin
