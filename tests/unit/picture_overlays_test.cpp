// The overlays drawn over a decoded picture: the colours of known macroblocks
// in snapshots of an x264 stream against the macroblock records the mbs
// command lists, and the grid's and arrows' lines on plain pictures.
#include "decoder/picture_overlays.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "csv_table.h"
#include "fixtures.h"
#include "nal_split.h"

namespace velarin {
namespace {

struct TBitmap {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Bytes;
  TColour At(int32_t X, int32_t Y) const {
    // Rows bottom-up, 4 bytes a pixel: blue, green, red, unused.
    const size_t at = 54 + (static_cast<size_t>(Height - 1 - Y) * Width + X) * 4;
    return {Bytes[at + 2], Bytes[at + 1], Bytes[at]};
  }
};

TBitmap ReadBitmap(const std::string& Path) {
  TBitmap bitmap;
  bitmap.Bytes = test::ReadWholeFile(Path);
  if (bitmap.Bytes.size() < 54) return bitmap;
  const auto word = [&](size_t At) {
    return static_cast<int32_t>(bitmap.Bytes[At] | bitmap.Bytes[At + 1] << 8 | bitmap.Bytes[At + 2] << 16 |
                                bitmap.Bytes[At + 3] << 24);
  };
  bitmap.Width = word(18);
  bitmap.Height = word(22);
  return bitmap;
}

// Colour C laid over Under at the share the fills use (one half).
TColour Over(TColour Under, TColour C) {
  const auto mix = [](uint8_t A, uint8_t B) { return static_cast<uint8_t>((A * 128 + B * 128) >> 8); };
  return {mix(Under.R, C.R), mix(Under.G, C.G), mix(Under.B, C.B)};
}

std::string Text(TColour C) { return std::to_string(C.R) + "," + std::to_string(C.G) + "," + std::to_string(C.B); }

// The legend's name for a macroblock as the mbs command lists it.
std::string ExpectedKind(const std::map<std::string, std::string>& Row) {
  const std::string& type = Row.at("mb_type");
  if (type == "P_Skip" || type == "B_Skip") return "skip";
  if (type == "B_Direct_16x16") return "direct";
  if (type == "I_PCM") return "I_PCM";
  if (type == "I_NxN") return Row.at("transform_8x8") == "1" ? "intra 8x8" : "intra 4x4";
  if (type.rfind("I_16x16", 0) == 0) return "intra 16x16";
  if (type.rfind("P_", 0) == 0) return "P";
  if (type == "B_L0_16x16" || type == "B_L0_L0_16x8" || type == "B_L0_L0_8x16") return "B list 0";
  if (type == "B_L1_16x16" || type == "B_L1_L1_16x8" || type == "B_L1_L1_8x16") return "B list 1";
  if (type == "B_Bi_16x16") return "B both lists";
  return "";  // mixed and 8x8 types are left to the records' partitions
}

TColour LegendColour(const std::string& Name) {
  for (int kind = 0; kind < static_cast<int>(TMbKind::Count); ++kind)
    if (Name == MbKindInfo(static_cast<TMbKind>(kind)).Name) return MbKindInfo(static_cast<TMbKind>(kind)).Colour;
  ADD_FAILURE() << "no legend entry " << Name;
  return {};
}

int Cli(const std::string& Arguments, std::string* Output = nullptr) {
  return test::RunCommand(std::string(VELARIN_CLI_PATH) + " " + Arguments + " 2>&1", Output);
}

TEST(PictureOverlaysCli, TypesAndQpOfKnownMacroblocksAreTheirRecords) {
  const std::string stream = test::X264Stream("overlay.264", "--bframes 2 --8x8dct --keyint 12", 8, "176x144");
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  std::string listing;
  ASSERT_EQ(Cli("mbs " + stream + " --format csv", &listing), 0) << listing;
  const test::TTable records = test::Csv(listing);
  const std::vector<test::TNALSpan> units = test::SplitNALUnits(test::ReadWholeFile(stream));
  // The IDR picture and a B picture: intra, inter, skipped and direct macroblocks between them.
  int checked = 0;
  for (const int wanted : {0, 3}) {
    size_t index = 0;
    for (int slices = -1; index < units.size(); ++index)
      if ((units[index].Type == 1 || units[index].Type == 5) && ++slices == wanted) break;
    ASSERT_LT(index, units.size());
    const std::string folder = test::FreshFolder("overlays").string();
    const std::string at = " --index " + std::to_string(index) + " ";
    std::string said;
    ASSERT_EQ(Cli("snapshot " + stream + at + folder + "/plain.bmp", &said), 0) << said;
    ASSERT_EQ(Cli("snapshot " + stream + at + folder + "/types.bmp --overlay types", &said), 0) << said;
    ASSERT_EQ(Cli("snapshot " + stream + at + folder + "/qp.bmp --overlay qp", &said), 0) << said;
    const TBitmap plain = ReadBitmap(folder + "/plain.bmp"), types = ReadBitmap(folder + "/types.bmp"),
                  qp = ReadBitmap(folder + "/qp.bmp");
    ASSERT_EQ(plain.Width, 176);
    std::map<std::string, int> kinds;
    for (const auto& r : records) {
      if (r.at("picture") != std::to_string(wanted)) continue;
      const std::string kind = ExpectedKind(r);
      // A few of each kind.
      if (kind.empty() || kinds[kind]++ >= 3) continue;
      const int32_t x = std::stoi(r.at("x")) * 16 + 5, y = std::stoi(r.at("y")) * 16 + 11;
      SCOPED_TRACE("picture " + r.at("picture") + " mb " + r.at("mb_addr") + " " + r.at("mb_type"));
      EXPECT_EQ(Text(types.At(x, y)), Text(Over(plain.At(x, y), LegendColour(kind))));
      EXPECT_EQ(Text(qp.At(x, y)), Text(Over(plain.At(x, y), HeatColour(std::stoi(r.at("qp")) / 51.0))));
      ++checked;
    }
    if (wanted == 3) {
      EXPECT_GE(kinds.size(), 3u) << "the B picture should hold several kinds";
    }
  }
  EXPECT_GT(checked, 6);
}

TEST(PictureOverlaysCli, AnUnknownOverlayIsRefused) {
  const std::string stream = test::X264Stream("overlay.264", "--bframes 2 --8x8dct --keyint 12", 8, "176x144");
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  std::string said;
  EXPECT_EQ(Cli("snapshot " + stream + " --index 3 " + test::FreshFolder("overlays").string() +
                    "/x.png --overlay grid,arrows",
                &said),
            2);
  EXPECT_NE(said.find("not \"arrows\""), std::string::npos) << said;
}

// A black picture of 3 x 4 macroblocks: two slices, the second from
// macroblock 5 on, in an MBAFF frame.
struct TPlain {
  TPreviewPicture Picture;
  TPictureMacroblocks Macroblocks;
  TPlain() {
    Picture.Width = 48;
    Picture.Height = 64;
    Picture.Bytes.assign(48 * 64 * 4, 0);
    TSliceData first, second;
    for (int32_t i = 0; i < 12; ++i) {
      TMacroblock mb;
      mb.mb_addr = i;
      mb.x = i % 3;
      mb.y = i / 3;
      (i < 5 ? first : second).Macroblocks.push_back(mb);
    }
    Macroblocks.AddSlice(first, 0, false, true);
    Macroblocks.AddSlice(second, 100, false, true);
  }
  TColour At(int32_t X, int32_t Y) const {
    const uint8_t* p = Picture.Bytes.data() + (static_cast<size_t>(Y) * Picture.Width + X) * 4;
    return {p[2], p[1], p[0]};
  }
};

TEST(PictureOverlays, GridLinesTakeTheColourOfWhatTheyDivide) {
  TPlain plain;
  PaintOverlays(plain.Picture, plain.Macroblocks, kOverlayGrid);
  const struct {
    int32_t X, Y;
    TColour Expected;
    const char* What;
  } kCases[] = {
      {20, 16, {0, 0, 0}, "between the rows of a pair"},
      {36, 32, kPairColour, "between pairs"},
      {4, 32, kSliceColour, "between pairs and slices"},
      {36, 16, kSliceColour, "above macroblock 5, the second slice's first"},
      {32, 20, kSliceColour, "left of macroblock 5"},
      {24, 24, {0, 0, 0}, "inside a macroblock"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Text(plain.At(c.X, c.Y)), Text(c.Expected)) << c.What;
  // Nothing is drawn where no overlay was asked for.
  TPlain untouched;
  PaintOverlays(untouched.Picture, untouched.Macroblocks, 0);
  EXPECT_EQ(untouched.Picture.Bytes, std::vector<uint8_t>(48 * 64 * 4, 0));
}

TEST(PictureOverlays, ArrowsRunFromTheBlockCentreInTheirListsColours) {
  TPlain plain;
  // 8 samples right, from the 16x16 block at 0,0; 8 up, from the 8x8 block at 16,32.
  plain.Picture.Vectors = {{0, 0, 0, 16, 16, 32, 0}, {1, 16, 32, 8, 8, 0, -32}};
  PaintOverlays(plain.Picture, plain.Macroblocks, kOverlayVectors);
  EXPECT_EQ(Text(plain.At(8, 8)), Text(kList0Colour));
  EXPECT_EQ(Text(plain.At(16, 8)), Text(kList0Colour));
  EXPECT_EQ(Text(plain.At(20, 36)), Text(kList1Colour));
  EXPECT_EQ(Text(plain.At(20, 28)), Text(kList1Colour));
  EXPECT_EQ(Text(plain.At(17, 8)), Text({0, 0, 0})) << "the arrow ends at the vector's end";
  EXPECT_EQ(Text(plain.At(20, 37)), Text({0, 0, 0})) << "the arrow begins at the block's centre";
}

}  // namespace
}  // namespace velarin
