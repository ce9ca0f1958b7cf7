// One decode of a whole stream to a raw file, as the window and the command
// line run it, with the decoder library of the build: what a failure leaves
// (nothing under the chosen name, a reason), what a cancel leaves, and the
// refusal of a decode that cannot fit on its disk.
#include "decoder/raw_decode.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>

#include "decode_fixtures.h"
#include "decoder_library/zeb_val_avc.h"
#include "fixtures.h"

namespace velarin {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

class RawDecode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FBinding.InitializeLib(VELARIN_PLUGIN_DIR), 0);
    ASSERT_EQ(FBinding.InitializePreview(kFourCCBGRA, 1), 0);
    FFolder = test::FreshFolder("raw-decode");
  }
  void TearDown() override {
    FBinding.UninitializePreview();
    FBinding.UninitializeLib();
  }
  TRawDecodeResult Decode(const std::string& Input, const std::string& Output, const std::function<bool()>& Stop,
                          bool KeepOnCancel = false) {
    std::atomic<int64_t> decoded{0};
    return DecodeToRawFile(FBinding, {Input, Output, kFourCCBGRA, KeepOnCancel}, Stop, decoded);
  }
  // The names in the output folder: a failure leaves no temporary file either.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FFolder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  Tzeb_val_avc_class FBinding;
  fs::path FFolder;
};

void WriteText(const std::string& Path, const char* Text) {
  std::FILE* file = std::fopen(Path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(Text, file);
  std::fclose(file);
}

// More than one read chunk, so that a run can be stopped or cut short before its end.
constexpr int kBigStreamPictures = 120;
std::string BigStream() {
  return test::X264Stream("raw_decode_big_qp1.264", "--qp 1 --keyint 30", kBigStreamPictures, "640x480");
}

TEST_F(RawDecode, AFailureLeavesNothingUnderTheChosenNameAndSaysWhy) {
  const std::string stream = BigStream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const TBytes original = test::ReadWholeFile(stream);
  const std::string parameterSetsOnly = test::WriteFixture("raw_decode_no_picture.264", test::ParameterSets(4, 4));
  const std::string empty = test::WriteFixture("raw_decode_empty.264", {});
  const std::string notAFolder = (FFolder / "stream-copy.264").string();
  fs::copy_file(stream, notAFolder);
  const std::string existing = (FFolder / "existing.rgb").string();
  struct Case {
    std::string input, output, message;
  } cases[] = {
      {stream, stream, "The file " + stream + " is the open stream itself. Choose another name for the output file."},
      {stream, notAFolder + "/out.rgb", "Cannot write " + notAFolder + "/out.rgb: Not a directory."},
      {parameterSetsOnly, existing, "No picture could be decoded from " + parameterSetsOnly + "."},
      {empty, existing, "No picture could be decoded from " + empty + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    WriteText(existing, "kept");
    const TRawDecodeResult result = Decode(c.input, c.output, [] { return false; });
    EXPECT_EQ(result.End, TRawDecodeEnd::Failed);
    EXPECT_EQ(result.Message, c.message);
    // An existing file stays as it was; the stream is untouched.
    EXPECT_EQ(test::ReadWholeFile(existing), (TBytes{'k', 'e', 'p', 't'}));
    EXPECT_EQ(test::ReadWholeFile(stream), original);
    EXPECT_EQ(Names(), (std::vector<std::string>{"existing.rgb", "stream-copy.264"}));
  }
}

TEST_F(RawDecode, AStreamThatShrinksWhileItIsDecodedIsAFailure) {
  const std::string source = BigStream();
  if (source.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const TBytes bytes = test::ReadWholeFile(source);
  ASSERT_GT(bytes.size(), 2u << 20);
  const std::string stream = test::WriteFixture("raw_decode_shrinking.264", bytes);
  const std::string target = (FFolder / "out.rgb").string();
  // The stream is cut while the run reads it: the run asks Stop as it goes.
  const TRawDecodeResult result = Decode(stream, target, [&] {
    fs::resize_file(stream, 1 << 20);
    return false;
  });
  EXPECT_EQ(result.End, TRawDecodeEnd::Failed);
  EXPECT_EQ(result.Message, "The file has shrunk while it was being read: " + stream + " had " +
                                std::to_string(bytes.size()) + " bytes when it was opened, 1048576 are left. " +
                                target + " was not written.");
  EXPECT_TRUE(Names().empty());
}

TEST_F(RawDecode, ACancelKeepsWhatWasDecodedOnlyWhenAsked) {
  const std::string stream = BigStream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::string target = (FFolder / "out.rgb").string();
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    fs::remove(target);
    const TRawDecodeResult result = Decode(
        stream, target, [] { return true; }, keep);
    EXPECT_EQ(result.End, TRawDecodeEnd::Cancelled);
    EXPECT_TRUE(result.Message.empty()) << result.Message;
    EXPECT_LT(result.Pictures, kBigStreamPictures);
    if (keep) {
      ASSERT_EQ(Names(), std::vector<std::string>{"out.rgb"});
      EXPECT_EQ(fs::file_size(target), static_cast<uintmax_t>(result.Pictures) * 640 * 480 * 4);
    } else {
      EXPECT_TRUE(Names().empty());
    }
  }
}

TEST_F(RawDecode, ADecodeLargerThanTheFreeSpaceIsRefusedBeforeItStarts) {
  struct statvfs space {};
  ASSERT_EQ(::statvfs(FFolder.c_str(), &space), 0);
  const uint64_t free = static_cast<uint64_t>(space.f_bavail) * space.f_frsize;
  // Pictures of 1920x1088 "BGRA": the slice heads that begin them are all
  // that counts, twice as many as the free space takes.
  const uint64_t picture = 1920ull * 1088 * 4;
  const uint64_t pictures = free / picture * 2 + 2;
  ASSERT_LT(pictures, 50'000'000u) << "a file system this large needs a larger stream";
  TBytes bytes = test::ParameterSets(120, 68);
  const TBytes slice = test::IdrSlice(1);
  for (uint64_t i = 0; i < pictures; ++i) bytes.insert(bytes.end(), slice.begin(), slice.end());
  const std::string stream = test::WriteFixture("raw_decode_many_pictures.264", bytes);
  const std::string target = (FFolder / "out.rgb").string();
  const TRawDecodeResult result = Decode(stream, target, [] { return false; });
  EXPECT_EQ(result.End, TRawDecodeEnd::Failed);
  EXPECT_EQ(result.Message.rfind("The decoded pictures need about " + std::to_string(pictures * picture) +
                                     " bytes, but the file system of " + target + " has only ",
                                 0),
            0u)
      << result.Message;
  EXPECT_TRUE(Names().empty());
  fs::remove(stream);
}

}  // namespace
}  // namespace velarin
