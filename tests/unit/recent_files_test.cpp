#include "document/recent_files.h"

#include <gtest/gtest.h>

namespace velarin {
namespace {

using TList = std::vector<std::string>;

TEST(RecentFiles, NewestFirstEachOnceAtMostEight) {
  EXPECT_EQ(WithRecentFile({}, "a"), TList{"a"});
  EXPECT_EQ(WithRecentFile({"a", "b", "c"}, "c"), (TList{"c", "a", "b"}));
  EXPECT_EQ(WithRecentFile({"a", "b"}, "a"), (TList{"a", "b"}));
  EXPECT_EQ(WithRecentFile({"a", "b"}, ""), (TList{"a", "b"}));
  TList full{"1", "2", "3", "4", "5", "6", "7", "8"};
  EXPECT_EQ(WithRecentFile(full, "9"), (TList{"9", "1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(WithRecentFile(full, "8"), (TList{"8", "1", "2", "3", "4", "5", "6", "7"}));
}

}  // namespace
}  // namespace velarin
