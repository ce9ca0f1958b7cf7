#include "decoder/picture_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "fixtures.h"
#include "io/output_file.h"

namespace velarin {
namespace {

// Takes bytes up to Limit; the write that would pass it is refused.
class TMemorySink : public TByteSink {
 public:
  explicit TMemorySink(int64_t Limit = std::numeric_limits<int64_t>::max()) : FLimit(Limit) {}
  bool Write(const uint8_t* Data, int64_t Count) override {
    if (static_cast<int64_t>(Bytes.size()) + Count > FLimit) return false;
    Bytes.insert(Bytes.end(), Data, Data + Count);
    return true;
  }
  std::vector<uint8_t> Bytes;

 private:
  int64_t FLimit;
};

// BGRA pixels that differ in every channel from pixel to pixel and row to
// row, with an alpha byte that is not opaque (the file ignores it).
TPreviewPicture Noise(int32_t Width, int32_t Height) {
  TPreviewPicture picture;
  picture.Width = Width;
  picture.Height = Height;
  uint32_t state = 12345;
  for (int64_t i = 0; i < int64_t{Width} * Height; ++i) {
    state = state * 1103515245u + 12345u;
    picture.Bytes.insert(picture.Bytes.end(), {static_cast<uint8_t>(state >> 24), static_cast<uint8_t>(state >> 16),
                                               static_cast<uint8_t>(state >> 8), static_cast<uint8_t>(i)});
  }
  return picture;
}

TEST(PictureFile, PngDecodesToThePicturesPixels) {
  if (!test::HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  // An odd width, so that a row that is read with the wrong stride shows.
  const TPreviewPicture picture = Noise(61, 37);
  TMemorySink sink;
  ASSERT_TRUE(WritePNG(picture, sink));
  const std::string path = test::WriteFixture("picture.png", sink.Bytes);
  std::string rgb;
  ASSERT_EQ(test::RunCommand("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt rgb24 -", &rgb), 0);
  std::string expected;
  for (size_t i = 0; i < picture.Bytes.size(); i += 4)
    expected += {static_cast<char>(picture.Bytes[i + 2]), static_cast<char>(picture.Bytes[i + 1]),
                 static_cast<char>(picture.Bytes[i])};
  ASSERT_EQ(rgb.size(), expected.size());
  EXPECT_TRUE(rgb == expected);
  std::string size;
  ASSERT_EQ(test::RunCommand("ffprobe -v error -show_entries stream=width,height -of csv=p=0 '" + path + "'", &size),
            0);
  EXPECT_EQ(size, "61,37\n");
}

TEST(PictureFile, PngIsCompressed) {
  // A grey 2048x2048 picture, as a decoder shows a stream without slices:
  // 12 MiB of samples that deflate to almost nothing.
  TPreviewPicture picture;
  picture.Width = picture.Height = 2048;
  picture.Bytes.assign(size_t{2048} * 2048 * 4, 0x80);
  TMemorySink sink;
  ASSERT_TRUE(WritePNG(picture, sink));
  EXPECT_LT(sink.Bytes.size(), picture.Bytes.size() / 100);
}

TEST(PictureFile, AFailedWriteIsReported) {
  const TPreviewPicture picture = Noise(200, 100);
  TMemorySink whole;
  ASSERT_TRUE(WritePNG(picture, whole));
  // Refused at the signature, in the header, among the rows and at the end.
  for (const int64_t limit : {int64_t{0}, int64_t{20}, static_cast<int64_t>(whole.Bytes.size() / 2),
                              static_cast<int64_t>(whole.Bytes.size()) - 1}) {
    TMemorySink sink(limit);
    EXPECT_FALSE(WritePNG(picture, sink)) << "refused after " << limit << " bytes";
  }
}

}  // namespace
}  // namespace velarin
