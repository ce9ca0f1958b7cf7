// Frame and GOP lists built from a NAL map, driven over hand-made maps without
// an indexer thread, including maps that are still growing.
#include "index/frame_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "index/h264_map_store.h"

namespace velarin {

bool operator==(const TH264FrameRecord& a, const TH264FrameRecord& b) {
  return a.Offset == b.Offset && a.FrameSize == b.FrameSize && a.FrameType == b.FrameType && a.GOPIndex == b.GOPIndex;
}
std::ostream& operator<<(std::ostream& os, const TH264FrameRecord& f) {
  return os << "{off " << f.Offset << " size " << f.FrameSize << " type " << f.FrameType << " gop " << f.GOPIndex
            << "}";
}
bool operator==(const TH264GOPRecord& a, const TH264GOPRecord& b) {
  return a.Offset == b.Offset && a.GOPSize == b.GOPSize && a.FirstFrameIndex == b.FirstFrameIndex &&
         a.FrameCount == b.FrameCount;
}
std::ostream& operator<<(std::ostream& os, const TH264GOPRecord& g) {
  return os << "{off " << g.Offset << " size " << g.GOPSize << " first " << g.FirstFrameIndex << " count "
            << g.FrameCount << "}";
}

namespace {

// slice_type values as coded (5..9 are the "all slices alike" forms).
constexpr int32_t kP = 5, kB = 6, kI = 7, kSP = 3, kSI = 4;

struct TUnit {
  int32_t type;
  int64_t size;
  int32_t first_mb = -1;
  int32_t slice_type = -1;
};
TUnit Slice(int32_t type, int32_t first_mb, int32_t slice_type, int64_t size = 100) {
  return {type, size, first_mb, slice_type};
}
TUnit Other(int32_t type, int64_t size = 10) { return {type, size}; }

// Units laid end to end from `start`.
void Fill(TH264MapStore& map, const std::vector<TUnit>& units, int64_t start = 0) {
  int64_t offset = start;
  for (const TUnit& u : units) {
    map.Append(TH264Map{offset, 4, u.type, u.size, u.first_mb, u.slice_type}, static_cast<uint8_t>(u.type));
    offset += u.size;
  }
}

std::vector<TH264FrameRecord> Frames(const std::vector<TUnit>& units, int64_t start = 0) {
  TH264MapStore map;
  Fill(map, units, start);
  TFrameListBuilder builder;
  builder.Update(map, map.Count(), true);
  EXPECT_TRUE(builder.Ready());
  return builder.Frames();
}

using FrameList = std::vector<TH264FrameRecord>;

TEST(FrameList, Cases) {
  struct TCase {
    const char* name;
    std::vector<TUnit> units;
    FrameList want;
  };
  const std::vector<TCase> cases = {
      {"parameter sets and SEI join the IDR picture of two slices; an AUD starts the next frame",
       {Other(7), Other(8), Other(6), Slice(5, 0, kI), Slice(5, 396, kI), Other(9), Slice(1, 0, kP)},
       {{0, 230, 0, 0}, {230, 110, 1, 0}}},
      {"a second I frame starts GOP 1",
       {Other(7), Slice(5, 0, kI), Slice(1, 0, kP), Slice(1, 0, kB), Slice(5, 0, kI), Slice(1, 0, kP)},
       {{0, 110, 0, 0}, {110, 100, 1, 0}, {210, 100, 2, 0}, {310, 100, 0, 1}, {410, 100, 1, 1}}},
      {"trailing SEI and end of stream after the last picture belong to no frame",
       {Slice(5, 0, kI), Slice(1, 0, kP), Other(6), Other(11)},
       {{0, 100, 0, 0}, {100, 100, 1, 0}}},
      {"a single trailing end of stream belongs to the last frame",
       {Slice(5, 0, kI), Slice(1, 0, kP), Other(11)},
       {{0, 100, 0, 0}, {100, 110, 1, 0}}},
      {"a coded slice extension and data partitions continue the picture",
       {Slice(5, 0, kI), Other(20, 50), Slice(1, 0, kP), Other(3, 20), Other(4, 20), Other(20, 50)},
       {{0, 150, 0, 0}, {150, 190, 1, 0}}},
      {"a stream that starts with a P frame: GOP 0 starts with it",
       {Slice(1, 0, kP), Slice(1, 0, kB), Slice(5, 0, kI), Slice(1, 0, kP), Slice(5, 0, kI)},
       {{0, 100, 1, 0}, {100, 100, 2, 0}, {200, 100, 0, 1}, {300, 100, 1, 1}, {400, 100, 0, 2}}},
      {"the last unit, a first slice, forms a frame of its own",
       {Slice(5, 0, kI), Slice(5, 99, kI), Slice(1, 0, kSP)},
       {{0, 200, 0, 0}, {200, 100, 4, 0}}},
      {"the last unit, a further slice, ends the frame at its end",
       {Slice(5, 0, kI), Slice(5, 99, kI)},
       {{0, 200, 0, 0}}},
      {"a lone slice after non-VCL units", {Other(9), Other(7), Slice(1, 0, kSI)}, {{0, 120, 3, 0}}},
      {"slice types by their value modulo 5, and an unreadable one",
       {Slice(1, 0, 0), Slice(1, 0, 1), Slice(1, 0, 2), Slice(1, 0, 3), Slice(1, 0, 4), Slice(1, 0, -1)},
       {{0, 100, 1, 0}, {100, 100, 2, 0}, {200, 100, 0, 1}, {300, 100, 4, 1}, {400, 100, 3, 1}, {500, 100, 7, 1}}},
      {"no slice at all", {Other(7), Other(8), Other(6)}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Frames(c.units), c.want);
  }
}

TEST(FrameList, FirstFrameStartsAtTheFirstUnit) {
  EXPECT_EQ(Frames({Other(9), Slice(5, 0, kI)}, 37), (FrameList{{37, 110, 0, 0}}));
}

TEST(FrameList, EmptyMap) {
  TH264MapStore map;
  TFrameListBuilder frames;
  frames.Update(map, 0, false);
  EXPECT_FALSE(frames.Ready());
  frames.Update(map, 0, true);
  EXPECT_TRUE(frames.Ready());
  EXPECT_TRUE(frames.Frames().empty());
  TGOPListBuilder gops;
  gops.Update(frames.Frames(), frames.Ready());
  EXPECT_TRUE(gops.Ready());
  EXPECT_TRUE(gops.GOPs().empty());
}

std::vector<TUnit> LongStream() {
  std::vector<TUnit> units = {Other(7), Other(8)};
  const int32_t pattern[] = {kI, kP, kB, kB, kP, kB, kP, kI, kP, kB};
  for (int f = 0; f < 30; ++f) {
    const int32_t t = pattern[f % 10];
    if (f % 4 == 0) units.push_back(Other(9, 6));
    if (f % 7 == 3) units.push_back(Other(6, 30));
    units.push_back(Slice(t == kI ? 5 : 1, 0, t, 200 + f));
    units.push_back(Slice(t == kI ? 5 : 1, 40, t, 150 + f));
    if (f % 5 == 2) units.push_back(Other(20, 70));
  }
  units.push_back(Other(6, 12));
  units.push_back(Other(10, 5));
  return units;
}

// While the map grows, every pass lists a prefix of the final list, never the
// frame that holds the last unit, and the result equals one pass over the
// complete map.
TEST(FrameList, GrowingMap) {
  const std::vector<TUnit> units = LongStream();
  const FrameList final_frames = Frames(units);
  ASSERT_GT(final_frames.size(), 20u);

  TH264MapStore map;
  Fill(map, units);
  TFrameListBuilder frames;
  TGOPListBuilder gops;
  for (int64_t count = 1; count <= map.Count(); ++count) {
    frames.Update(map, count, false);
    gops.Update(frames.Frames(), frames.Ready());
    EXPECT_FALSE(frames.Ready());
    EXPECT_FALSE(gops.Ready());
    const FrameList& listed = frames.Frames();
    ASSERT_LE(listed.size(), final_frames.size());
    for (size_t i = 0; i < listed.size(); ++i) ASSERT_EQ(listed[i], final_frames[i]) << "count " << count;
    const TH264Map& last = map.At(count - 1);
    if (!listed.empty()) {
      EXPECT_LE(listed.back().Offset + listed.back().FrameSize, last.Offset) << "count " << count;
    }
    // GOPs listed so far are closed ones: each is followed by a listed frame.
    if (!gops.GOPs().empty()) {
      const TH264GOPRecord& g = gops.GOPs().back();
      EXPECT_LT(g.FirstFrameIndex + g.FrameCount, static_cast<int32_t>(listed.size()));
    }
  }
  frames.Update(map, map.Count(), true);
  EXPECT_TRUE(frames.Ready());
  EXPECT_EQ(frames.Frames(), final_frames);
  gops.Update(frames.Frames(), frames.Ready());
  EXPECT_TRUE(gops.Ready());

  TGOPListBuilder at_once;
  at_once.Update(final_frames, true);
  EXPECT_EQ(gops.GOPs(), at_once.GOPs());
  // Ready lists do not change again.
  frames.Update(map, map.Count(), true);
  EXPECT_EQ(frames.Frames(), final_frames);
}

TEST(GOPList, GroupsFramesFromEachIFrame) {
  const FrameList frames = {{0, 100, 1, 0},  {100, 50, 2, 0}, {150, 300, 0, 1},
                            {450, 60, 1, 1}, {510, 70, 2, 1}, {580, 400, 0, 2}};
  TGOPListBuilder gops;
  gops.Update(frames, false);
  EXPECT_EQ(gops.GOPs(), (std::vector<TH264GOPRecord>{{0, 150, 0, 2}, {150, 430, 2, 3}}));
  EXPECT_FALSE(gops.Ready());
  gops.Update(frames, true);
  EXPECT_EQ(gops.GOPs(), (std::vector<TH264GOPRecord>{{0, 150, 0, 2}, {150, 430, 2, 3}, {580, 400, 5, 1}}));
  EXPECT_TRUE(gops.Ready());
}

// Units, frames and GOPs past 2 GiB keep their sizes: nothing is cut to 32 bits.
TEST(GOPList, SizesBeyondTwoGiB) {
  constexpr int64_t kHuge = int64_t{3} << 30;
  const std::vector<TUnit> units = {Other(7), Slice(5, 0, kI, kHuge), Slice(1, 0, kP, kHuge), Slice(5, 0, kI),
                                    Slice(1, 0, kP, kHuge)};
  const FrameList frames = Frames(units);
  EXPECT_EQ(frames, (FrameList{{0, kHuge + 10, 0, 0},
                               {kHuge + 10, kHuge, 1, 0},
                               {2 * kHuge + 10, 100, 0, 1},
                               {2 * kHuge + 110, kHuge, 1, 1}}));
  TGOPListBuilder gops;
  gops.Update(frames, true);
  EXPECT_EQ(gops.GOPs(), (std::vector<TH264GOPRecord>{{0, 2 * kHuge + 10, 0, 2}, {2 * kHuge + 10, kHuge + 100, 2, 2}}));
}

}  // namespace
}  // namespace velarin
