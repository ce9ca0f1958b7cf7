// The test side of the macroblock comparison with FFmpeg: its map log read
// back, its grid places, the cell our record stands for, and the pairing of
// our decode-order pictures with its output-order maps, on the x264 fixtures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ffmpeg_mb_cell.h"
#include "ffmpeg_mb_map.h"
#include "macroblock_fixtures.h"
#include "output_frames.h"
#include "timeline_test_support.h"

namespace velarin::test {
namespace {

TEST(FfmpegMbMap, KeepsTheMapsOfTheDecoderThatPrintsTheLast) {
  // The probing decoder's map first, then the output decoder's, in the newer
  // layout with a column header and row labels; log lines of other kinds and
  // of other contexts in between.
  const std::string log =
      "[h264 @ 0x11] New frame, type: I\n"
      "[h264 @ 0x11] 27i  27I  \n"
      "[h264 @ 0x11] 27i  27i  \n"
      "[h264 @ 0x22] nal_unit_type: 5(IDR), nal_ref_idc: 3\n"
      "[h264 @ 0x22] New frame, type: B\n"
      "[h264 @ 0x22]    0    16   \n"
      "[h264 @ 0x22]   0 31X+= 5P  \n"
      "[out_0_0 @ 0x33] 99i  99i  \n"
      "[h264 @ 0x22]  16 31d  31<|=\r\n"
      "[h264 @ 0x22] nal_unit_type: 1(Coded slice of a non-IDR picture), nal_ref_idc: 0\n"
      "[h264 @ 0x22] New frame, type: P\n"
      "[h264 @ 0x22] 40S  40>- \n"
      "[h264 @ 0x22] 41>| 40I  \n";
  std::string error;
  const std::vector<TFfmpegMbMap> maps = ParseFfmpegMbMaps(log, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0].PictureType, 'B');
  EXPECT_EQ(maps[1].PictureType, 'P');
  std::string cells;
  for (const TFfmpegMbMap& map : maps) {
    EXPECT_EQ(map.Width, 2);
    EXPECT_EQ(map.Height, 2);
    for (int y = 0; y < map.Height; ++y)
      for (int x = 0; x < map.Width; ++x) cells += "[" + CellText(map.At(x, y)) + "]";
  }
  EXPECT_EQ(cells, "[31X+=][ 5P  ][31d  ][31<|=][40S  ][40>- ][41>| ][40I  ]");
}

TEST(FfmpegMbMap, SaysWhichRowsItCouldNotRead) {
  std::string error;
  ParseFfmpegMbMaps("[h264 @ 0x1] New frame, type: I\n[h264 @ 0x1] 27i  27i  \n[h264 @ 0x1] 27i  \n", error);
  EXPECT_EQ(error, "a row of map 0 has 1 cells, its first 2");
  ParseFfmpegMbMaps("[h264 @ 0x1] New frame, type: I\n[h264 @ 0x1] New frame, type: P\n[h264 @ 0x1] 27i  \n", error);
  EXPECT_EQ(error, "map 0 has no rows");
}

TEST(FfmpegMbMap, PlacesMacroblocksInTheFrameGrid) {
  struct TCase {
    TPictureLayout Layout;
    int32_t mb_addr;
    TGridPlace Place;
  };
  const TCase cases[] = {
      {{11, false, false, false}, 0, {0, 0}},   {{11, false, false, false}, 23, {1, 2}},
      {{11, true, false, false}, 12, {1, 2}},   {{11, true, true, false}, 12, {1, 3}},
      {{11, false, false, true}, 0, {0, 0}},    {{11, false, false, true}, 1, {0, 1}},
      {{11, false, false, true}, 25, {1, 3}},   {{11, false, false, true}, 22, {0, 2}},
  };
  for (const TCase& c : cases) {
    const TGridPlace p = FfmpegGridPlace(c.Layout, c.mb_addr);
    EXPECT_EQ(p.X, c.Place.X) << c.mb_addr << (c.Layout.Mbaff ? " mbaff" : c.Layout.Field ? " field" : " frame");
    EXPECT_EQ(p.Y, c.Place.Y) << c.mb_addr << (c.Layout.Mbaff ? " mbaff" : c.Layout.Field ? " field" : " frame");
  }
}

TEST(FfmpegMbMap, ExpectsTheCellOfEachKindOfMacroblock) {
  struct TCase {
    TMbType Type;
    bool Field;
    int QpBdOffset;
    const char* Cell;  // as FFmpeg prints it
    bool Partition;
    bool Qp;
  };
  const TCase cases[] = {
      {TMbType::I_NxN, false, 0, "30i  ", true, true},
      {TMbType::I_16x16_First, true, 0, "30I =", true, true},
      {TMbType::I_PCM, false, 0, "30P  ", true, false},
      {TMbType::P_Skip, false, 12, "42S  ", true, true},
      {TMbType::P_L0_16x16, false, 0, "30>  ", true, true},
      {static_cast<TMbType>(static_cast<int>(TMbType::P_L0_16x16) + 1), false, 0, "30>- ", true, true},
      {static_cast<TMbType>(static_cast<int>(TMbType::P_L0_16x16) + 2), true, 0, "30>|=", true, true},
      {TMbType::P_8x8ref0, false, 0, "30>+ ", true, true},
      {TMbType::B_Skip, false, 0, "30d  ", false, true},
      {TMbType::B_Direct_16x16, false, 0, "30D  ", false, true},
      {static_cast<TMbType>(static_cast<int>(TMbType::B_Direct_16x16) + 2), false, 0, "30<  ", true, true},
      {static_cast<TMbType>(static_cast<int>(TMbType::B_Direct_16x16) + 3), false, 0, "30X  ", true, true},
      {static_cast<TMbType>(static_cast<int>(TMbType::B_Direct_16x16) + 7), false, 0, "30<| ", true, true},
      {static_cast<TMbType>(static_cast<int>(TMbType::B_Direct_16x16) + 8), false, 0, "30X- ", true, true},
      {TMbType::B_8x8, false, 0, "30X+ ", true, true},
  };
  for (const TCase& c : cases) {
    TMacroblock mb;
    mb.mb_type = c.Type;
    mb.field = c.Field;
    mb.QPY = 30;
    const TExpectedCell e = ExpectedFfmpegCell(mb, c.QpBdOffset);
    EXPECT_EQ(CellText(e.Cell), c.Cell) << MbTypeName(c.Type);
    EXPECT_EQ(e.Partition, c.Partition) << MbTypeName(c.Type);
    EXPECT_EQ(e.Qp, c.Qp) << MbTypeName(c.Type);
  }
}

// FFmpeg's picture type letter to the timeline's slice type bit.
uint8_t SliceTypeBit(char PictureType) {
  static constexpr char kLetters[] = "IPBip";  // I, P, B, SI, SP
  const char* at = std::char_traits<char>::find(kLetters, 5, PictureType);
  return at == nullptr ? 0 : static_cast<uint8_t>(1u << (at - kLetters));
}

// Frame sizes and frame counts come from the timeline and the SPS, the
// constant QPs from the x264 options.
TEST(FfmpegMbMap, GivesOneMapPerOutputFrameOfEachStream) {
  if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  int paired = 0;
  ForEachMacroblockStream([&](const std::string& name, const std::string& path) {
    std::vector<TFfmpegMbMap> maps;
    std::string error;
    ASSERT_TRUE(FfmpegMbMaps(path, maps, error)) << error;
    const TTimelineRun run(path);
    const TOutputFrames frames = OutputFrames(run.Pictures());
    ASSERT_EQ(static_cast<int64_t>(maps.size()), frames.Count);
    const TMacroblockFixture* fixture = nullptr;
    for (const TMacroblockFixture& f : MacroblockFixtures())
      if (name == f.Name) fixture = &f;
    if (fixture != nullptr) {
      EXPECT_EQ(frames.Count, fixture->Frames);
    }
    std::vector<uint8_t> sliceTypes(static_cast<size_t>(frames.Count));
    for (size_t i = 0; i < run.Pictures().size(); ++i)
      sliceTypes[static_cast<size_t>(frames.FrameOf[i])] |= run.Pictures()[i].SliceTypes;
    for (size_t f = 0; f < maps.size(); ++f) {
      const TFfmpegMbMap& map = maps[f];
      // The pairing: FFmpeg's frame at this place in output order is ours.
      EXPECT_NE(sliceTypes[f] & SliceTypeBit(map.PictureType), 0)
          << "map " << f << ": FFmpeg's " << map.PictureType << ", ours " << SliceTypesText(sliceTypes[f]);
      EXPECT_EQ(map.Width, maps[0].Width) << "map " << f;
      EXPECT_EQ(map.Height, maps[0].Height) << "map " << f;
      if (fixture == nullptr || fixture->ConstantQp < 0) continue;
      int others = 0;
      for (const TFfmpegMbCell& cell : map.Cells) others += cell.Type != 'P' && cell.Qp != fixture->ConstantQp;
      EXPECT_EQ(others, 0) << "map " << f << ": macroblocks whose QP is not " << fixture->ConstantQp;
    }
    if (fixture != nullptr) {
      int width = 0, height = 0;
      std::sscanf(fixture->Size, "%dx%d", &width, &height);
      EXPECT_EQ(maps[0].Width, width / 16);
      EXPECT_EQ(maps[0].Height, height / 16);
    }
    ++paired;
  });
  std::printf("streams paired with FFmpeg's maps: %d\n", paired);
}

}  // namespace
}  // namespace velarin::test
