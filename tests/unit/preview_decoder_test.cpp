// The preview decoder and its worker over our decoder library: where decoding
// starts, how little a step forward decodes, and that the newest request wins.
#include "decoder/preview_decoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "analysis/picture_macroblocks.h"
#include "decoder/preview_worker.h"
#include "decoder_library/zeb_val_avc.h"
#include "fixtures.h"
#include "nal_split.h"

namespace velarin {
namespace {

// Where each picture's slice starts (x264 writes one slice per picture), in decoding order.
std::vector<int64_t> SliceOffsets(const std::vector<uint8_t>& Bytes) {
  std::vector<int64_t> slices;
  for (const test::TNALSpan& unit : test::SplitNALUnits(Bytes))
    if (unit.Type == 1 || unit.Type == 5) slices.push_back(static_cast<int64_t>(unit.Offset));
  return slices;
}

class PreviewDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closed GOPs of 30 pictures: IDR pictures at 0 and 30.
    FStream = test::X264Stream("preview_closed_gops.264", "--keyint 30 --min-keyint 30 --no-scenecut --bframes 3", 60);
    if (FStream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
    ASSERT_EQ(FBinding.InitializeLib(VELARIN_PLUGIN_DIR), 0);
    FSlices = SliceOffsets(test::ReadWholeFile(FStream));
    ASSERT_EQ(FSlices.size(), 60u);
  }
  void TearDown() override {
    FBinding.UninitializePreview();
    FBinding.UninitializeLib();
  }
  std::string FStream;
  std::vector<int64_t> FSlices;
  Tzeb_val_avc_class FBinding;
};

TEST_F(PreviewDecoder, DecodesFromTheNearestIDRAndStepsForwardFromItsState) {
  TPreviewDecoder preview(FBinding);
  ASSERT_TRUE(preview.Open(FStream));
  TPreviewPicture picture;
  const auto never = [] { return false; };
  // Pictures come out a few access units late (reordering, frame threads).
  const int64_t lookahead = 12;
  ASSERT_EQ(preview.PictureAt(FSlices[10], picture, never), TPreviewResult::Picture);
  EXPECT_EQ(picture.Width, 320);
  EXPECT_EQ(picture.Height, 240);
  EXPECT_GE(preview.AccessUnitsGiven(), 11);
  EXPECT_LE(preview.AccessUnitsGiven(), 11 + lookahead);
  // Each step gives the decoder only what lies between, never a restart; a
  // picture held back for reordering may need a few access units more.
  const int64_t before = preview.AccessUnitsGiven();
  for (int step = 11; step < 16; ++step) {
    const int64_t given = preview.AccessUnitsGiven();
    ASSERT_EQ(preview.PictureAt(FSlices[step], picture, never), TPreviewResult::Picture);
    EXPECT_GE(preview.AccessUnitsGiven(), given) << step;
    EXPECT_LE(preview.AccessUnitsGiven() - given, 4) << step;
  }
  EXPECT_LE(preview.AccessUnitsGiven() - before, 5 + 4);
  // Into the second GOP, past its IDR picture (30): decoding starts again there.
  ASSERT_EQ(preview.PictureAt(FSlices[50], picture, never), TPreviewResult::Picture);
  EXPECT_GE(preview.AccessUnitsGiven(), 21);
  EXPECT_LE(preview.AccessUnitsGiven(), 21 + lookahead);
  // Backwards: from the first IDR again.
  ASSERT_EQ(preview.PictureAt(FSlices[3], picture, never), TPreviewResult::Picture);
  EXPECT_LE(preview.AccessUnitsGiven(), 4 + lookahead);
  // Past the last picture there is none.
  EXPECT_EQ(preview.PictureAt(static_cast<int64_t>(test::ReadWholeFile(FStream).size()) + 10, picture, never),
            TPreviewResult::NoPicture);
}

TEST_F(PreviewDecoder, ACancelledRequestKeepsItsStateForTheNext) {
  TPreviewDecoder preview(FBinding);
  ASSERT_TRUE(preview.Open(FStream));
  TPreviewPicture picture;
  int asked = 0;
  EXPECT_EQ(preview.PictureAt(FSlices[25], picture, [&] { return ++asked > 10; }), TPreviewResult::Cancelled);
  const int64_t given = preview.AccessUnitsGiven();
  EXPECT_GT(given, 5);
  EXPECT_LT(given, 25);
  ASSERT_EQ(preview.PictureAt(FSlices[25], picture, [] { return false; }), TPreviewResult::Picture);
  EXPECT_GT(preview.AccessUnitsGiven(), given);
}

TEST_F(PreviewDecoder, TheWorkerAnswersTheNewestRequest) {
  TPreviewDecoder preview(FBinding);
  ASSERT_TRUE(preview.Open(FStream));
  std::mutex lock;
  std::vector<int64_t> answered;
  TPreviewPicture last;
  std::atomic<int64_t> lastRequest{0};
  // Records made for each offset asked: each answer must carry its own request's.
  std::map<int64_t, TPreviewWorker::TRecords> made;
  std::map<int64_t, int64_t> offsetOf;
  bool recordsMatch = true;
  TPreviewWorker worker(
      preview,
      [&](int64_t Request, TPreviewResult Result, const TShownPicture& Shown) {
        std::lock_guard guard(lock);
        answered.push_back(Request);
        if (Result == TPreviewResult::Picture) last = *Shown.Picture;
        recordsMatch = recordsMatch && Shown.Records != nullptr && Shown.Records == made[offsetOf[Request]];
        lastRequest = Request;
      },
      [&](int64_t Slice) {
        auto records = std::make_shared<const TPictureMacroblocks>();
        std::lock_guard guard(lock);
        made[Slice] = records;
        return records;
      });
  worker.SetOverlays(kOverlayGrid);
  int64_t newest = 0;
  for (int n : {50, 10, 40, 5, 29, 58, 27}) {
    std::lock_guard guard(lock);
    newest = worker.Request(FSlices[n]);
    offsetOf[newest] = FSlices[n];
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (lastRequest != newest && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(lastRequest, newest);
  worker.Pause();
  std::lock_guard guard(lock);
  // Requests overtaken while decoding were dropped, and answers came in request order.
  EXPECT_LT(answered.size(), 7u);
  EXPECT_TRUE(std::is_sorted(answered.begin(), answered.end()));
  EXPECT_TRUE(recordsMatch) << "an answer came with another request's records";
  // The newest answer is the picture of its own access unit.
  TPreviewDecoder direct(FBinding);
  ASSERT_TRUE(direct.Open(FStream));
  TPreviewPicture expected;
  ASSERT_EQ(direct.PictureAt(FSlices[27], expected, [] { return false; }), TPreviewResult::Picture);
  EXPECT_TRUE(last.Bytes == expected.Bytes);
}

TEST_F(PreviewDecoder, TheWorkerReadsTheNextPictureAhead) {
  TPreviewDecoder preview(FBinding);
  ASSERT_TRUE(preview.Open(FStream));
  std::mutex lock;
  std::map<int64_t, int> asked;  // records asked for, by slice
  int64_t answered = 0;
  TShownPicture answer;
  TPreviewWorker worker(
      preview,
      [&](int64_t Request, TPreviewResult Result, const TShownPicture& Shown) {
        std::lock_guard guard(lock);
        if (Result == TPreviewResult::Picture) answered = Request;
        answer = Shown;
      },
      [&](int64_t Slice) {
        // Records that say which slice they are of.
        auto records = std::make_shared<TPictureMacroblocks>();
        records->AddSlice(TSliceData{}, Slice);
        std::lock_guard guard(lock);
        ++asked[Slice];
        return records;
      });
  const auto waitFor = [&](const std::function<bool()>& Done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      {
        std::lock_guard guard(lock);
        if (Done()) return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  worker.SetOverlays(kOverlayGrid | kOverlayTypes);
  // Picture 10 is asked for; picture 11's records are read with nobody asking.
  const int64_t first = worker.Request(FSlices[10]);
  ASSERT_TRUE(waitFor([&] { return answered == first && asked.count(FSlices[11]) > 0; }));
  // Asked for next, picture 11 comes with the records read ahead, not read again.
  const int64_t second = worker.Request(FSlices[11]);
  ASSERT_TRUE(waitFor([&] { return answered == second; }));
  worker.Pause();
  std::lock_guard guard(lock);
  ASSERT_NE(answer.Records, nullptr);
  EXPECT_TRUE(answer.Records->HasSlice(FSlices[11]));
  // It comes with its overlays drawn, over a copy of the picture.
  EXPECT_EQ(answer.ShownWith, kOverlayGrid | kOverlayTypes);
  ASSERT_NE(answer.Shown, nullptr);
  EXPECT_NE(answer.Shown, answer.Picture);
  EXPECT_EQ(asked[FSlices[10]], 1);
  EXPECT_EQ(asked[FSlices[11]], 1);
}

}  // namespace
}  // namespace velarin
