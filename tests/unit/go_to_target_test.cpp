#include "document/go_to_target.h"

#include <gtest/gtest.h>

namespace velarin {
namespace {

TEST(GoToTarget, ReadsOffsetsUnitsAndFrames) {
  struct TCase {
    const char* Text;
    std::optional<TGoToTarget> Expected;
  } cases[] = {
      {"0x1F40", TGoToTarget{TGoToKind::Offset, 0x1F40}},
      {"  0X1f40 ", TGoToTarget{TGoToKind::Offset, 0x1F40}},
      {"offset 8000", TGoToTarget{TGoToKind::Offset, 8000}},
      {"Offset 0x10", TGoToTarget{TGoToKind::Offset, 16}},
      {"12", TGoToTarget{TGoToKind::Unit, 12}},
      {"unit 7", TGoToTarget{TGoToKind::Unit, 7}},
      {"#0", TGoToTarget{TGoToKind::Unit, 0}},
      {"frame 30", TGoToTarget{TGoToKind::Frame, 30}},
      {"f30", TGoToTarget{TGoToKind::Frame, 30}},
      {"F 2", TGoToTarget{TGoToKind::Frame, 2}},
      {"", std::nullopt},
      {"frame", std::nullopt},
      {"0x", std::nullopt},
      {"-5", std::nullopt},
      {"12abc", std::nullopt},
      {"0xZZ", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"unit -1", std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseGoToTarget(c.Text), c.Expected) << c.Text;
}

}  // namespace
}  // namespace velarin
