// The report list's rows: the five texts of a report, the colour and icon of
// its row by type, and the counts of infos, warnings and errors.
#include "validation/report_rows.h"

#include <gtest/gtest.h>

namespace velarin {
namespace {

TEST(ReportRows, TextsFollowTheKindTypeAndStreamNames) {
  struct TCase {
    size_t Position;
    TCustomReport Report;
    std::array<std::string, kReportColumnCount> Texts;
  };
  const TCase cases[] = {
      {1,
       {0x200, 3, "first_mb_in_slice out of range", 0},
       {"1", "Halvern", "0", "Error", "first_mb_in_slice out of range"}},
      {12, {0, 1, "host", -1}, {"12", "Calvex", "", "Info", "host"}},
      {3, {0x8000, 7, "", 5}, {"3", "Unknown", "5", "Unknown", ""}},
      {4, {0x200, 0, "none", -7}, {"4", "Halvern", "", "None", "none"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ReportRowTexts(c.Position, c.Report), c.Texts) << c.Position;
  const char* const captions[] = {"#", "Module", "Stream", "Type", "Message"};
  for (int column = 0; column < kReportColumnCount; ++column)
    EXPECT_STREQ(ReportColumnCaption(column), captions[column]);
}

TEST(ReportRows, ColourAndIconByTheTypeText) {
  struct TCase {
    const char* Type;
    bool Coloured;
    uint32_t Background;
    TReportIcon Icon;
  };
  const TCase cases[] = {
      {"Info", true, 0xFFF7F7, TReportIcon::Info},   {"Warning", true, 0xCCFFFF, TReportIcon::Warning},
      {"Error", true, 0xCCCCFF, TReportIcon::Error}, {"None", false, 0, TReportIcon::None},
      {"Unknown", false, 0, TReportIcon::None},      {"error", false, 0, TReportIcon::None},
  };
  for (const TCase& c : cases) {
    const TReportRowStyle style = ReportRowStyle(c.Type);
    EXPECT_EQ(style.Coloured, c.Coloured) << c.Type;
    EXPECT_EQ(style.Background, c.Background) << c.Type;
    EXPECT_EQ(style.Icon, c.Icon) << c.Type;
  }
}

TEST(ReportRows, CountsOnlyInfosWarningsAndErrors) {
  TReportCounts counts;
  for (const int32_t type : {1, 2, 3, 3, 0, 4, -1, 1, 3}) counts.Count(type);
  EXPECT_EQ(counts.Infos, 2);
  EXPECT_EQ(counts.Warnings, 1);
  EXPECT_EQ(counts.Errors, 3);
}

}  // namespace
}  // namespace velarin
