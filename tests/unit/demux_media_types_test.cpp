// The media-type table (names and extensions, ranges and codes outside it),
// the wanted-type match and the proposed output names.
#include "demux/demux_media_types.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "demux/demux_stream_list.h"

namespace velarin {
namespace {

namespace fs = std::filesystem;

// Each code is checked for both its name and its extension. Codes 0, 133, 144 and -1 lie outside
// the table and give "Unknown" with ".bin". Codes 160 and 165 also give "Unknown" but keep their
// own extensions.
TEST(DemuxMediaTypes, NamesAndExtensions) {
  struct TCase {
    int32_t Code;
    const char* Name;
    const char* Extension;
  } cases[] = {
      {2, "MPEG-1 video", ".m1v"},      {3, "MPEG-2 video", ".m2v"},
      {10, "AVC/H.264 video", ".264"},  {13, "HEVC/H.265 video", ".265"},
      {127, "ProRes video", ".prores"}, {131, "MPEG audio", ".mpa"},
      {132, "MPEG audio", ".mpa"},      {140, "AAC audio", ".aac"},
      {143, "AAC audio", ".aac"},       {151, "Dolby Digital Plus audio", ".ac3"},
      {160, "Unknown", ".amr"},         {165, "Unknown", ".wma"},
      {201, "PCM audio", ".wav"},       {213, "AES 331M audio", ".wav"},
      {231, "Qt PCM audio", ".pcm"},    {280, "DVD Subpicture", ".bin"},
      {0, "Unknown", ".bin"},           {133, "Unknown", ".bin"},
      {144, "Unknown", ".bin"},         {-1, "Unknown", ".bin"},
  };
  for (const TCase& test : cases) {
    // Streaming the code into the failure message shows which row failed.
    EXPECT_EQ(MediaTypeName(test.Code), test.Name) << test.Code;
    EXPECT_EQ(MediaTypeExtension(test.Code), test.Extension) << test.Code;
  }
}

TEST(DemuxMediaTypes, OnlyAvcMatchesTheWantedAvcType) {
  EXPECT_TRUE(MediaTypeMatches(kWantedAvcMediaType, 10));
  EXPECT_FALSE(MediaTypeMatches(kWantedAvcMediaType, 3));
  EXPECT_FALSE(MediaTypeMatches(kWantedAvcMediaType, 13));
  // The plain code 10 given as the wanted type does not match, so a match is more than equal
  // codes.
  EXPECT_FALSE(MediaTypeMatches(10, 10));
}

TEST(DemuxOutputName, FirstFreeNumberInTheSaveFolder) {
  // Adding the process id keeps parallel test runs out of each other's folders.
  const fs::path folder = fs::path(::testing::TempDir()) / ("propose-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The trailing slash lets the expected names be built by plain concatenation.
  const std::string save = folder.string() + "/";
  EXPECT_EQ(ProposeOutputName("/media/clip.mp4", save, 10), save + "clip_0000.264");
  std::ofstream(save + "clip_0000.264") << "x";
  // Once clip_0000.264 exists, the next free number is 0001.
  EXPECT_EQ(ProposeOutputName("/media/clip.mp4", save, 10), save + "clip_0001.264");
  // A link that leads nowhere still takes its name.
  fs::create_symlink(folder / "missing", folder / "clip_0001.264");
  // The dangling link holds 0001, so 0002 comes next.
  EXPECT_EQ(ProposeOutputName("/media/clip.mp4", save, 10), save + "clip_0002.264");
  // Only names of the same extension count; a name without extension keeps its whole name.
  EXPECT_EQ(ProposeOutputName("/media/clip.mp4", save, 140), save + "clip_0000.aac");
  // Code 999 is outside the table, so its extension falls back to ".bin".
  EXPECT_EQ(ProposeOutputName("/media/clip", save, 999), save + "clip_0000.bin");
  // FolderOf keeps the path up to and including the last slash.
  EXPECT_EQ(FolderOf(save + "clip_0000.264"), save);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velarin
