// The list a graph draws: which record holds an offset, where a selected bar
// sends the main window, and pulling a list that is still growing.
#include "graphs/graph_list.h"

#include <gtest/gtest.h>

namespace velarin {
namespace {

// Frames at 100 (50 bytes), 150 (30), 180 (20): the stream's first frame does
// not start at 0.
std::vector<TH264FrameRecord> ThreeFrames() { return {{100, 50, 0, 0}, {150, 30, 2, 0}, {180, 20, 1, 0}}; }

TGraphList FixedFrames(std::vector<TH264FrameRecord> Frames) {
  TGraphList list = TGraphList::Frames([Frames](std::vector<TH264FrameRecord>& Out) {
    Out = Frames;
    return true;
  });
  list.Update();
  return list;
}

TEST(GraphList, IndexOfOffset) {
  const TGraphList list = FixedFrames(ThreeFrames());
  struct TCase {
    int64_t Offset;
    std::optional<int32_t> Expected;
  } cases[] = {
      {0, 0}, {99, 0}, {100, 0}, {149, 0}, {150, 1}, {151, 1}, {179, 1}, {180, 2}, {199, 2}, {200, {}}, {5000, {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(list.IndexOfOffset(c.Offset), c.Expected) << c.Offset;
  EXPECT_FALSE(FixedFrames({}).IndexOfOffset(0).has_value());
}

TEST(GraphList, IndexOfOffsetOverManyFramesMatchesALinearScan) {
  std::vector<TH264FrameRecord> frames;
  int64_t offset = 7;
  for (int32_t i = 0; i < 1000; ++i) {
    const int32_t size = 1 + (i * 37) % 101;
    frames.push_back({offset, size, i % 3, i / 10});
    offset += size;
  }
  const TGraphList list = FixedFrames(frames);
  for (int64_t probe = 0; probe < offset + 5; probe += 3) {
    std::optional<int32_t> expected;
    for (int32_t i = 0; i < 1000; ++i)
      if (frames[i].Offset <= probe && probe < frames[i].Offset + frames[i].FrameSize) expected = i;
    if (probe < frames[0].Offset) expected = 0;
    EXPECT_EQ(list.IndexOfOffset(probe), expected) << probe;
  }
}

TEST(GraphList, TargetOfAFrameAndOfAGOP) {
  TGraphList frames = FixedFrames(ThreeFrames());
  ASSERT_TRUE(frames.Target(1).has_value());
  EXPECT_EQ(frames.Target(1)->Offset, 150);
  EXPECT_EQ(frames.Target(1)->Length, 30);
  EXPECT_FALSE(frames.Target(3).has_value());
  EXPECT_FALSE(frames.Target(-1).has_value());

  // GOP 1 starts at frame 2: the hex view selects that frame, not the GOP.
  TGraphList gops = TGraphList::GOPs(
      [](std::vector<TH264GOPRecord>& Out) {
        Out = {{100, 80, 0, 2}, {180, 20, 2, 1}};
        return true;
      },
      [](std::vector<TH264FrameRecord>& Out) {
        Out = ThreeFrames();
        return true;
      });
  gops.Update();
  EXPECT_EQ(gops.ListType(), 1);
  ASSERT_EQ(gops.Count(), 2);
  EXPECT_EQ(gops.Bar(1).FirstFrameIndex, 2);
  EXPECT_EQ(gops.Bar(1).FrameCount, 1);
  EXPECT_EQ(gops.IndexOfOffset(185), 1);
  ASSERT_TRUE(gops.Target(0).has_value());
  EXPECT_EQ(gops.Target(0)->Offset, 100);
  EXPECT_EQ(gops.Target(0)->Length, 50);
  EXPECT_EQ(gops.Target(1)->Length, 20);
}

TEST(GraphList, GrowsUntilReadyThenStopsAsking) {
  std::vector<TH264FrameRecord> source = ThreeFrames();
  bool ready = false;
  int calls = 0;
  TGraphList list = TGraphList::Frames([&](std::vector<TH264FrameRecord>& Out) {
    ++calls;
    Out = source;
    return ready;
  });
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.Update());
  EXPECT_EQ(list.Count(), 3);
  source.push_back({200, 10, 0, 1});
  ready = true;
  EXPECT_TRUE(list.Update());
  EXPECT_EQ(list.Count(), 4);
  EXPECT_TRUE(list.Update());
  EXPECT_EQ(calls, 2);
}

TEST(GraphList, AFetchThatShrinksKeepsTheRecordsAlreadyListed) {
  int call = 0;
  TGraphList list = TGraphList::Frames([&](std::vector<TH264FrameRecord>& Out) {
    Out = ++call == 1 ? ThreeFrames() : std::vector<TH264FrameRecord>{};
    return false;
  });
  list.Update();
  list.Update();
  EXPECT_EQ(list.Count(), 3);
}

}  // namespace
}  // namespace velarin
