// How the graphs look: bar colours and their darkening, the coloured type
// text, axis label texts, where the detail fields go, the settings value.
#include <gtest/gtest.h>

#include "graphs/graph_colours.h"
#include "graphs/graph_fields.h"
#include "graphs/graph_settings.h"
#include "graphs/graph_view.h"

namespace velarin {
namespace {

TEST(GraphColours, BarColourByFormAndFrameType) {
  struct TCase {
    int32_t FormType, FrameType;
    TGraphColour Expected;
  } cases[] = {
      {0, 0, 0x0000FF}, {0, 1, 0xFF0000},  {0, 2, 0x008000}, {0, 3, 0x0000FF}, {0, 4, 0xFF0000}, {0, 7, 0x808080},
      {0, 5, 0x808080}, {0, -1, 0x808080}, {1, 0, 0x008000}, {1, 1, 0x008000}, {1, 7, 0x008000},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(BarBaseColour(c.FormType, c.FrameType), c.Expected) << c.FormType << "/" << c.FrameType;
}

TEST(GraphColours, DarkeningDividesBaseColoursByOneAndAHalfOnce) {
  struct TCase {
    TGraphColour Colour, Expected;
  } cases[] = {
      {0x0000FF, 0x0000AA},                        // 255 / 1.5 = 170
      {0xFF0000, 0xAA0000}, {0x008000, 0x005500},  // 128 / 1.5 = 85.33
      {0x808080, 0x555555}, {0x0000AA, 0x0000AA},  // already dark: not a base colour
      {0x005500, 0x005500}, {0x123456, 0x123456},
  };
  for (const TCase& c : cases) EXPECT_EQ(DarkenColour(c.Colour), c.Expected) << std::hex << c.Colour;
}

TEST(GraphColours, TypeTextAndColour) {
  struct TCase {
    int32_t FrameType;
    const char* Text;
    TGraphColour Colour;
  } cases[] = {{0, "I", kGraphRed},   {1, "P", kGraphBlue}, {2, "B", kGraphGreen}, {3, "SI", kGraphRed},
               {4, "SP", kGraphBlue}, {7, "", kGraphBlack}, {5, "", kGraphBlack}};
  for (const TCase& c : cases) {
    const TFrameTypeText text = FrameTypeText(c.FrameType);
    EXPECT_EQ(text.Text, c.Text) << c.FrameType;
    EXPECT_EQ(text.Colour, c.Colour) << c.FrameType;
  }
}

TEST(GraphAxisLabels, PlainAndGroupedFormats) {
  struct TCase {
    double Value;
    bool Plain;
    const char* Expected;
  } cases[] = {
      {0, true, "0"},           {1234.6, true, "1235"},     {20567.25, true, "20567"},     {0, false, ""},
      {0.25, false, ".25"},     {1234.5, false, "1,234.5"}, {1234567, false, "1,234,567"}, {999.9996, false, "1,000"},
      {-1500, false, "-1,500"}, {12.3456, false, "12.346"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatLeftAxisLabel(c.Value, c.Plain), c.Expected) << c.Value;
}

TEST(GraphFields, FrameGraphPlacesLabelsBesideTheirFields) {
  const TGraphFieldLayout layout = ArrangeGraphFields(0, {50, 40, 100, 70});
  EXPECT_EQ(layout.lbOffset.X, 8);
  EXPECT_EQ(layout.edOffset.X, 45);
  EXPECT_EQ(layout.lbSize.X, 20);
  EXPECT_EQ(layout.edSize.X, 45);
  EXPECT_EQ(layout.lbFrame.X, 180);
  EXPECT_EQ(layout.edFrame.X, 236);  // 180 + 50 + 6
  EXPECT_EQ(layout.edGOP.X, 236);
  EXPECT_EQ(layout.lbGOP.X, 190);  // ends 6 left of the field
  EXPECT_EQ(layout.lbType.X, 325);
  EXPECT_EQ(layout.edType.X, 355);
  EXPECT_TRUE(layout.edGOP.Visible && layout.edType.Visible);
  EXPECT_FALSE(layout.lbGOPFrameIdx.Visible || layout.edGOPFrameIdx.Visible || layout.lbGOPFrameCount.Visible ||
               layout.edGOPFrameCount.Visible);
}

TEST(GraphFields, GOPGraphAlignsOnTheWiderLabel) {
  for (const auto& [frame, count] : {std::pair{40, 70}, std::pair{90, 70}}) {
    const TGraphFieldLayout layout = ArrangeGraphFields(1, {frame, 35, 100, count});
    const int32_t w = std::max(frame, count) + 180;
    EXPECT_EQ(layout.lbFrame.X + frame, w);
    EXPECT_EQ(layout.lbGOPFrameCount.X + count, w);
    EXPECT_EQ(layout.edFrame.X, w + 6);
    EXPECT_EQ(layout.edGOPFrameCount.X, w + 6);
    EXPECT_EQ(layout.lbGOPFrameIdx.X, w + 6 + kGraphNumberFieldWidth + 15);
    EXPECT_EQ(layout.edGOPFrameIdx.X, layout.lbGOPFrameIdx.X + 100 + 6);
    EXPECT_FALSE(layout.lbGOP.Visible || layout.edGOP.Visible || layout.lbType.Visible || layout.edType.Visible);
    EXPECT_TRUE(layout.edGOPFrameIdx.Visible && layout.edGOPFrameCount.Visible);
  }
}

TEST(GraphSettings, ShowingValueBothWays) {
  EXPECT_EQ(GraphShowingValue(false, 0), 0);
  EXPECT_EQ(GraphShowingValue(false, 1), 0);
  EXPECT_EQ(GraphShowingValue(true, 0), 1);
  EXPECT_EQ(GraphShowingValue(true, 1), 2);
  EXPECT_EQ(GraphListTypeToOpen(1), 0);
  EXPECT_EQ(GraphListTypeToOpen(2), 1);
  // The bitrate, CPB buffer and QP graphs (list types 2 to 4) are 3 to 5.
  for (int32_t listType = 2; listType <= 4; ++listType) {
    EXPECT_EQ(GraphShowingValue(true, listType), listType + 1);
    EXPECT_EQ(GraphShowingValue(false, listType), 0);
    EXPECT_EQ(GraphListTypeToOpen(listType + 1), listType);
  }
  for (int64_t other : {int64_t{0}, int64_t{6}, int64_t{-1}, int64_t{0x100000001}, int64_t{0x100000003}})
    EXPECT_FALSE(GraphListTypeToOpen(other).has_value()) << other;
}

}  // namespace
}  // namespace velarin
