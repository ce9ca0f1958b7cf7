/*
 * Tests the text helpers for status display: byte sizes with thousands separators, unit, frame and
 * GOP counts with singular and plural forms plus an indexing percentage, selection offsets as
 * 16-digit hex, bit spans within bytes, and a unit's index looked up in a mapper's map. The last
 * test maps a generated stream and waits for the mapper thread to stop before reading its records.
 */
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
  // 450 of 1000 bytes gives 45 %, and counts of 1 take the singular "frame" and "GOP".
  EXPECT_EQ(IndexStatusText(10, 1, 1, true, 450, 1000), "10 units, 1 frame, 1 GOP, indexing 45 %");
  // Offsets past a size that shrank never show more than 100 %.
  EXPECT_EQ(IndexStatusText(10, std::nullopt, std::nullopt, true, 5000, 1000), "10 units, indexing 100 %");
  // 2^60 times 100 exceeds int64_t's range, yet 2^60 of 2^61 must still read 50 %.
  EXPECT_EQ(IndexStatusText(5, std::nullopt, std::nullopt, true, int64_t{1} << 60, int64_t{1} << 61),
            "5 units, indexing 50 %");
  EXPECT_EQ(SelectionStatusText(0x1F40, 12), "Unit 12 at 0x0000000000001F40");
  EXPECT_EQ(SelectionStatusText(0x1F40, std::nullopt), "Unit at 0x0000000000001F40");
}

TEST(StatusText, BitsOfAnElement) {
  // The end bit is exclusive, so ending at bit 1 of 0x1A3 makes bit 0 the last bit shown.
  EXPECT_EQ(BitSpanText(8 * 0x1A2 + 3, 8 * 0x1A3 + 1),
            "bits 3\u20137 of 0x00000000000001A2 to bit 0 of 0x00000000000001A3");
  EXPECT_EQ(BitSpanText(8 * 7, 8 * 8), "bits 0\u20137 of 0x0000000000000007");
  EXPECT_EQ(BitSpanText(8 * 7 + 5, 8 * 7 + 6), "bit 5 of 0x0000000000000007");
  EXPECT_EQ(BitSpanText(8 * 7, 8 * 10), "bits 0\u20137 of 0x0000000000000007 to bits 0\u20137 of 0x0000000000000009");
  // An empty span, where start equals end, names only its position.
  EXPECT_EQ(BitSpanText(8 * 7 + 2, 8 * 7 + 2), "no bits, at bit 2 of 0x0000000000000007");
  // Bits start at 8*4+1 and end before 8*4+3, so the text shows bits 1–2 of byte 4.
  EXPECT_EQ(ElementPlaceText("nal_ref_idc", {8 * 4 + 1, 2, 8 * 4 + 3, TElementCode::Fixed}),
            "nal_ref_idc: bits 1\u20132 of 0x0000000000000004, 2 bits");
  // A Cabac element's text adds that the arithmetic decoder consumed those bits.
  EXPECT_EQ(ElementPlaceText("mb_type", {8 * 30 + 6, 1, 8 * 30 + 7, TElementCode::Cabac}),
            "mb_type: bit 6 of 0x000000000000001E, 1 bit that the arithmetic decoder consumed while decoding it");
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
    // Only a unit's start offset maps to its index; one byte past the start gives nullopt.
    EXPECT_EQ(UnitIndexAt(mapper, unit.Offset + 1), std::nullopt);
  }
}

}  // namespace
}  // namespace velarin
