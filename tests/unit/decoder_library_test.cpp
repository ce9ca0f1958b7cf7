// Our decoder library through its binding: the validator's counts and
// reports, what it says of the stream, and how the preview takes access units.
#include <gtest/gtest.h>

#include <vector>

#include "decode_fixtures.h"
#include "decoder_library/zeb_val_avc.h"
#include "fixtures.h"
#include "nal_split.h"

namespace velarin {
namespace {

struct TUnit {
  size_t offset;  // of the start code
  int type;
};

std::vector<TUnit> Units(const std::vector<uint8_t>& Bytes) {
  std::vector<TUnit> units;
  for (const test::TNALSpan& unit : test::SplitNALUnits(Bytes)) units.push_back({unit.Offset, unit.Type});
  return units;
}

class DecoderLibrary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FBinding.InitializeLib(VELARIN_PLUGIN_DIR), 0); }
  void TearDown() override { FBinding.UninitializeLib(); }

  // Feeds the whole of Bytes to the validator in pieces of Piece bytes.
  void Validate(std::vector<uint8_t> Bytes, size_t Piece) {
    ASSERT_EQ(FBinding.InitializeValidator(), 0);
    for (size_t at = 0; at < Bytes.size(); at += Piece) {
      const size_t count = std::min(Piece, Bytes.size() - at);
      ASSERT_EQ(FBinding.AddData(Bytes.data() + at, static_cast<int32_t>(count), at + count == Bytes.size()), 0);
    }
  }

  Tzeb_val_avc_class FBinding;
};

TEST_F(DecoderLibrary, ValidatorCountsCleanStreamsAndSaysWhatTheyAre) {
  struct Case {
    const char* name;
    const char* x264;
    const char* size;
    int32_t width, height, structure, topFieldFirst;
  } cases[] = {
      {"library_progressive.264", "--bframes 3 --b-pyramid normal --fps 25", "320x240", 320, 240, 0, 0},
      {"library_mbaff.264", "--interlaced --tff --fps 25", "320x240", 320, 240, 1, 1},
      {"library_cropped.264", "--fps 25", "346x270", 346, 270, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stream = test::X264Stream(c.name, c.x264, 20, c.size);
    if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
    Validate(test::ReadWholeFile(stream), 4096);
    int32_t decoded = 0, corrupted = -1, width = 0, height = 0, structure = -1, topFieldFirst = -1;
    double fps = 0;
    EXPECT_EQ(FBinding.GetDecodedFramesCount(decoded), 0);
    EXPECT_EQ(decoded, 20);
    EXPECT_EQ(FBinding.GetCorruptedFramesCount(corrupted), 0);
    EXPECT_EQ(corrupted, 0);
    ASSERT_EQ(FBinding.GetInitialParameters(width, height, fps, structure, topFieldFirst), 0);
    EXPECT_EQ(std::vector<int32_t>({width, height, structure, topFieldFirst}),
              std::vector<int32_t>({c.width, c.height, c.structure, c.topFieldFirst}));
    EXPECT_DOUBLE_EQ(fps, 25.0);
    EXPECT_EQ(FBinding.UninitializeValidator(), 0);
  }
}

TEST_F(DecoderLibrary, ValidatorReportsADamagedSliceWithItsFrameIndex) {
  const std::string stream = test::X264Stream("library_progressive.264", "--bframes 3 --b-pyramid normal --fps 25", 20);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  std::vector<uint8_t> bytes = test::ReadWholeFile(stream);
  // x264 codes one slice per picture, so the n-th slice is access unit n in decoding order.
  std::vector<size_t> slices;
  const std::vector<TUnit> units = Units(bytes);
  for (size_t n = 0; n < units.size(); ++n)
    if (units[n].type == 1 || units[n].type == 5) slices.push_back(n);
  ASSERT_GT(slices.size(), 12u);
  for (int32_t damagedIndex : {7, 12}) {
    SCOPED_TRACE(damagedIndex);
    std::vector<uint8_t> damaged = bytes;
    const size_t unit = slices[damagedIndex];
    const size_t begin = units[unit].offset, end = units[unit + 1].offset;
    ASSERT_GT(end - begin, 200u);
    for (size_t i = (begin + end) / 2; i < (begin + end) / 2 + 60; ++i) damaged[i] = static_cast<uint8_t>(i * 37);
    Validate(damaged, 1 << 20);
    int32_t corrupted = 0;
    ASSERT_EQ(FBinding.GetCorruptedFramesCount(corrupted), 0);
    ASSERT_GT(corrupted, 0);
    int32_t index = -1, type = 0, param1 = 0;
    double param2 = 0;
    ASSERT_EQ(FBinding.GetCorruptedFramesReport(0, index, type, param1, param2), 0);
    EXPECT_EQ(index, damagedIndex);
    EXPECT_TRUE(type == 1 || type == 2) << type;
    EXPECT_EQ(FBinding.GetCorruptedFramesReport(static_cast<uint32_t>(corrupted), index, type, param1, param2), -1);
    // Switched off, that kind of damage is not counted.
    int32_t state = 0;
    EXPECT_EQ(FBinding.GetValidationParameterState(type, state), 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(FBinding.SetValidationParameterState(1, 0), 0);
    EXPECT_EQ(FBinding.SetValidationParameterState(2, 0), 0);
    Validate(damaged, 1 << 20);
    EXPECT_EQ(FBinding.GetCorruptedFramesCount(corrupted), 0);
    EXPECT_EQ(corrupted, 0);
    EXPECT_EQ(FBinding.SetValidationParameterState(9, 0), -1);
    EXPECT_EQ(FBinding.SetValidationParameterState(1, 1), 0);
    EXPECT_EQ(FBinding.SetValidationParameterState(2, 1), 0);
  }
}

int32_t gDeliveries = 0, gPictures = 0;
int32_t CountDeliveries(uint8_t* Data, int32_t Size, int32_t Width, int32_t Height) {
  ++gDeliveries;
  if (Data != nullptr && Size == Width * Height * 4) ++gPictures;
  return 0;
}

TEST_F(DecoderLibrary, PreviewInDecodingOrderTakesOneAccessUnitPerCall) {
  const std::string stream = test::X264Stream("library_progressive.264", "--bframes 3 --b-pyramid normal --fps 25", 20);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  std::vector<uint8_t> bytes = test::ReadWholeFile(stream);
  ASSERT_EQ(FBinding.InitializePreview(kFourCCBGRA, 0), 0);
  gDeliveries = gPictures = 0;
  ASSERT_EQ(FBinding.SetCallbackFunction(CountDeliveries), 0);
  size_t at = 0;
  int32_t calls = 0;
  while (at < bytes.size()) {
    uint32_t consumed = 0;
    int32_t picture = 0;
    // Half a megabyte at a time: the end-of-stream flag only with the last bytes.
    const size_t count = std::min<size_t>(bytes.size() - at, 1 << 19);
    ASSERT_EQ(FBinding.AddPreviewData(bytes.data() + at, static_cast<int32_t>(count), at + count == bytes.size(),
                                      consumed, picture),
              0);
    ASSERT_GT(consumed, 0u);
    // Exactly one picture's slice in every piece taken.
    int32_t slices = 0;
    for (const TUnit& unit : Units(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + consumed)))
      slices += unit.type == 1 || unit.type == 5;
    EXPECT_EQ(slices, 1) << "call " << calls;
    at += consumed;
    ++calls;
  }
  EXPECT_EQ(calls, 20);
  EXPECT_EQ(gDeliveries, 20);
  EXPECT_EQ(gPictures, 20);
  uint8_t* snapshot = nullptr;
  int32_t size = 0, width = 0, height = 0;
  EXPECT_EQ(FBinding.GetPreviewSnapshot(snapshot, size, width, height), 0);
  EXPECT_EQ(std::vector<int32_t>({size, width, height}), std::vector<int32_t>({320 * 240 * 4, 320, 240}));
  // A reset drops the pictures with the decoder's state.
  EXPECT_EQ(FBinding.ResetPreview(kFourCCBGRA), 0);
  EXPECT_EQ(FBinding.GetPreviewSnapshot(snapshot, size, width, height), -1);
  EXPECT_EQ(FBinding.InitializePreview(kFourCCBGRA, 7), -1);
  EXPECT_EQ(FBinding.InitializePreview(0x34565559, 0), -1);
  EXPECT_EQ(FBinding.UninitializePreview(), 0);
}

// Each delimiter starts an access unit, also one that follows another without
// a picture: a run of them is a run of access units, each delivered empty,
// not one access unit as long as the run.
TEST_F(DecoderLibrary, ARunOfDelimitersIsARunOfAccessUnitsWithoutPictures) {
  const std::string stream = test::X264Stream("library_one_idr.264", "--keyint 1", 1);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::vector<uint8_t> picture = test::ReadWholeFile(stream);
  const std::vector<uint8_t> delimiters = test::AccessUnitDelimiters(5);
  std::vector<uint8_t> bytes = picture;
  bytes.insert(bytes.end(), delimiters.begin(), delimiters.end());
  bytes.insert(bytes.end(), picture.begin(), picture.end());
  ASSERT_EQ(FBinding.InitializePreview(kFourCCBGRA, 0), 0);
  gDeliveries = gPictures = 0;
  ASSERT_EQ(FBinding.SetCallbackFunction(CountDeliveries), 0);
  std::vector<uint32_t> taken;
  for (size_t at = 0; at < bytes.size();) {
    uint32_t consumed = 0;
    int32_t decoded = 0;
    ASSERT_EQ(FBinding.AddPreviewData(bytes.data() + at, static_cast<int32_t>(bytes.size() - at), 1, consumed, decoded),
              0);
    ASSERT_GT(consumed, 0u);
    taken.push_back(consumed);
    at += consumed;
  }
  const uint32_t size = static_cast<uint32_t>(picture.size());
  EXPECT_EQ(taken, (std::vector<uint32_t>{size, 6, 6, 6, 6, 6 + size}));
  EXPECT_EQ(gDeliveries, 6);
  EXPECT_EQ(gPictures, 2);
  EXPECT_EQ(FBinding.UninitializePreview(), 0);
}

}  // namespace
}  // namespace velarin
