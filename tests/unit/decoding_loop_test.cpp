// The decoding thread's loop over a stand-in library that takes all but one
// byte of what it is given: chunks, the end-of-stream flag, bytes read again,
// the log lines; and the raw picture writer's size rule.
#include "decoder_library/decoding_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "decoder/raw_picture_writer.h"
#include "decoder_library/zeb_val_avc.h"
#include "fixtures.h"
#include "io/read_only_file.h"
#include "log.h"
#include "log_capture.h"
#include "io/output_file.h"

namespace velarin {
namespace {

namespace fs = std::filesystem;

class TMemorySink : public TByteSink {
 public:
  bool Write(const uint8_t* Data, int64_t Count) override {
    Bytes.insert(Bytes.end(), Data, Data + Count);
    return true;
  }
  std::vector<uint8_t> Bytes;
};

class DecodingLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = fs::temp_directory_path() / ("velarin-loop-" + std::to_string(::getpid()));
    fs::create_directories(FFolder);
    fs::copy_file(VELARIN_FAKE_ZEB, FFolder / "zeb_val_avc.so", fs::copy_options::overwrite_existing);
    fs::copy_file(VELARIN_FAKE_ZEB, FFolder / "mc_bc_dec_avc.so", fs::copy_options::overwrite_existing);
    ASSERT_EQ(FBinding.InitializeLib(FFolder.string()), 0);
    FLog.emplace();
  }
  void TearDown() override {
    FLog.reset();
    FBinding.UninitializeLib();
    fs::remove_all(FFolder);
  }
  struct TRun {
    TDecodingEnd End;
    int64_t Decoded;
    int64_t Pictures;
  };
  TRun Run(int64_t Size, int32_t Cancel = 0) {
    const std::string stream = test::WriteFixture("loop.bin", std::vector<uint8_t>(static_cast<size_t>(Size), 7));
    TReadOnlyFile file(stream);
    TMemorySink sink;
    TRawPictureWriter writer(sink);
    std::atomic<int64_t> decoded{-1};
    const TDecodingEnd end = RunDecodingLoop(
        FBinding,
        [&writer](const uint8_t* Data, int32_t Size, int32_t Width, int32_t Height) {
          return writer.Write(Data, Size, Width, Height);
        },
        file, [Cancel] { return Cancel != 0; }, decoded);
    return {end, decoded.load(), writer.Pictures()};
  }

  fs::path FFolder;
  Tzeb_val_avc_class FBinding;
  std::optional<test::TLogCapture> FLog;
};

const std::string kShortRead = "Error in TDecodingThread.Execute - not enough data in filestream.";

TEST_F(DecodingLoop, ChunksEndOfStreamAndBytesReadAgain) {
  struct Case {
    int64_t size;
    int64_t decoded;  // the stand-in leaves one byte of each chunk, read again with the next
    std::vector<std::string> lines;
  } cases[] = {
      {1000, 999, {kShortRead}},                         // one pass, end of stream at once
      {kDecodingChunkSize, kDecodingChunkSize - 1, {}},  // exactly one chunk: still the last
      {kDecodingChunkSize * 5 / 2, kDecodingChunkSize * 5 / 2 - 1, {kShortRead}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    FLog->Lines.clear();
    const TRun run = Run(c.size);
    EXPECT_EQ(run.End, TDecodingEnd::Finished);
    EXPECT_EQ(run.Decoded, c.decoded);
    EXPECT_EQ(FLog->Lines, c.lines);
    // The callback was registered before any data: the stand-in sends one picture through it.
    EXPECT_EQ(run.Pictures, 1);
  }
}

TEST_F(DecodingLoop, CancelStopsAfterTheChunkAndAnEmptyFileCannotBeRead) {
  const TRun cancelled = Run(kDecodingChunkSize * 3, 1);
  EXPECT_EQ(cancelled.End, TDecodingEnd::Cancelled);
  EXPECT_EQ(cancelled.Decoded, kDecodingChunkSize - 1);
  FLog->Lines.clear();
  const TRun empty = Run(0);
  EXPECT_EQ(empty.End, TDecodingEnd::ReadFailed);
  EXPECT_EQ(FLog->Lines, std::vector<std::string>{"Error in TDecodingThread2.Execute - could not read filestream."});
}

// A library that calls back from a thread of its own: each of its pictures
// reaches the sink set on the binding, whatever thread delivers it.
TEST(DecodingLoopThreadedLibrary, PicturesFromTheLibrarysOwnThreadArrive) {
  const fs::path folder = test::FreshFolder("threaded-library");
  fs::copy_file(VELARIN_FAKE_ZEB_THREADED, folder / "zeb_val_avc.so");
  fs::copy_file(VELARIN_FAKE_ZEB_THREADED, folder / "mc_bc_dec_avc.so");
  Tzeb_val_avc_class binding;
  ASSERT_EQ(binding.InitializeLib(folder.string()), 0);
  const std::string stream = test::WriteFixture("threaded.bin", std::vector<uint8_t>(1000, 7));
  TReadOnlyFile file(stream);
  TMemorySink sink;
  TRawPictureWriter writer(sink);
  std::atomic<int64_t> decoded{0};
  int calls = 0;
  bool otherThread = true;
  const std::thread::id caller = std::this_thread::get_id();
  const TDecodingEnd end = RunDecodingLoop(
      binding,
      [&](const uint8_t* Data, int32_t Size, int32_t Width, int32_t Height) {
        ++calls;
        otherThread = otherThread && std::this_thread::get_id() != caller;
        return writer.Write(Data, Size, Width, Height);
      },
      file, [] { return false; }, decoded);
  EXPECT_EQ(end, TDecodingEnd::Finished);
  // The chunk is given twice (all but one byte, then that byte), each time with a picture.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(otherThread);
  EXPECT_EQ(writer.Pictures(), 2);
  EXPECT_EQ(sink.Bytes, (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}));
  binding.UninitializeLib();
}

TEST(RawPictureWriter, PicturesOfAnotherSizeAreWrittenAndCounted) {
  TMemorySink sink;
  TRawPictureWriter writer(sink);
  std::vector<uint8_t> small(2 * 2 * 4, 1), large(4 * 2 * 4, 2);
  EXPECT_EQ(writer.Write(small.data(), 16, 2, 2), 0);
  EXPECT_EQ(writer.Write(large.data(), 32, 4, 2), 0);
  EXPECT_EQ(writer.Write(nullptr, 0, 0, 0), 0);  // an access unit without a picture writes nothing
  EXPECT_EQ(writer.Write(small.data(), 16, 2, 2), 0);
  EXPECT_EQ(writer.Pictures(), 3);
  EXPECT_EQ(writer.IncorrectPictures(), 1);
  EXPECT_EQ(sink.Bytes.size(), 16u + 32u + 16u);
}

}  // namespace
}  // namespace velarin
