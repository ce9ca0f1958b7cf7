// The picture timeline over small written streams whose order counts were
// worked out by hand from H.264 clause 8.2.1, one table per pic_order_cnt_type.
#include "analysis/picture_timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timeline_test_support.h"

namespace velarin::test {
namespace {

struct TExpected {
  int64_t poc;
  int64_t display;
  TPictureStructure structure = TPictureStructure::Frame;
};

struct TPocCase {
  std::string name;
  TSpsFields sps;
  bool bottom_present;
  std::vector<TSliceFields> slices;
  std::vector<TExpected> expected;
};

TSliceFields S(TSliceKind kind, uint32_t ref, uint32_t frame_num, uint32_t lsb, int field = 0) {
  TSliceFields f;
  f.kind = kind;
  f.nal_ref_idc = ref;
  f.frame_num = frame_num;
  f.poc_lsb = lsb;
  f.field = field;
  return f;
}
TSliceFields Idr(int field = 0) {
  TSliceFields f = S(kSliceI, 3, 0, 0, field);
  f.idr = true;
  return f;
}
TSliceFields Mmco5(TSliceFields f) {
  f.mmco5 = true;
  return f;
}
TSliceFields Delta(TSliceFields f, int32_t d0, int32_t bottom = 0) {
  f.delta[0] = d0;
  f.delta_bottom = bottom;
  return f;
}

std::vector<TPocCase> PocCases() {
  std::vector<TPocCase> cases;
  {
    // lsb wraps at 16 (msb +16, then back), operation 5 starts a new period.
    TPocCase c{"type0_frames", {}, false, {}, {}};
    c.slices = {Idr(),
                S(kSliceP, 2, 1, 6),
                S(kSliceB, 0, 2, 2),
                S(kSliceB, 0, 2, 4),
                S(kSliceP, 2, 2, 12),
                S(kSliceP, 2, 3, 2),
                S(kSliceB, 0, 4, 14),
                Mmco5(S(kSliceP, 2, 4, 8)),
                S(kSliceP, 2, 1, 4),
                S(kSliceB, 0, 2, 2)};
    c.expected = {{0, 0}, {6, 3}, {2, 1}, {4, 2}, {12, 4}, {18, 6}, {14, 5}, {24, 7}, {4, 9}, {2, 8}};
    cases.push_back(c);
  }
  {
    // Field pairs (either parity first), an MBAFF frame with a bottom delta,
    // operation 5 in a bottom field (the next picture counts from lsb 0).
    TPocCase c{"type0_fields", {}, true, {}, {}};
    c.sps.frame_mbs_only = false;
    c.sps.mbaff = true;
    constexpr auto kTop = TPictureStructure::TopField, kBottom = TPictureStructure::BottomField,
                   kMbaff = TPictureStructure::MBAFFFrame;
    c.slices = {Idr(1),
                S(kSliceP, 2, 0, 1, 2),
                S(kSliceP, 2, 1, 9, 2),
                S(kSliceP, 2, 1, 8, 1),
                Delta(S(kSliceB, 0, 2, 4), 0, 1),
                Mmco5(S(kSliceP, 2, 2, 14, 2)),
                S(kSliceP, 2, 1, 2)};
    c.expected = {{0, 0, kTop},   {1, 1, kBottom},  {9, 4, kBottom}, {8, 3, kTop},
                  {4, 2, kMbaff}, {14, 5, kBottom}, {2, 6, kMbaff}};
    cases.push_back(c);
  }
  {
    // Cycle of two reference frames (4, 2), non-reference offset -2,
    // top-to-bottom offset 1; operation 5 resets FrameNumOffset.
    TPocCase c{"type1", {}, false, {}, {}};
    c.sps.pic_order_cnt_type = 1;
    c.sps.offset_for_non_ref_pic = -2;
    c.sps.offset_for_top_to_bottom_field = 1;
    c.sps.offset_for_ref_frame = {4, 2};
    c.slices = {Idr(),
                S(kSliceP, 2, 1, 0),
                S(kSliceB, 0, 2, 0),
                Delta(S(kSliceP, 2, 2, 0), 1),
                S(kSliceP, 2, 3, 0),
                Mmco5(S(kSliceP, 2, 4, 0)),
                S(kSliceP, 2, 1, 0)};
    c.expected = {{0, 0}, {4, 2}, {2, 1}, {7, 3}, {10, 4}, {12, 5}, {4, 6}};
    cases.push_back(c);
  }
  {
    // Output order is decode order; frame_num wraps at 16 (FrameNumOffset 16).
    TPocCase c{"type2", {}, false, {}, {}};
    c.sps.pic_order_cnt_type = 2;
    c.slices = {Idr(), S(kSliceP, 2, 1, 0), S(kSliceP, 0, 2, 0), S(kSliceP, 2, 2, 0)};
    c.expected = {{0, 0}, {2, 1}, {3, 2}, {4, 3}};
    for (uint32_t n = 3; n < 16; ++n) {
      c.slices.push_back(S(kSliceP, 2, n, 0));
      c.expected.push_back({2 * n, static_cast<int64_t>(c.expected.size())});
    }
    c.slices.push_back(S(kSliceP, 2, 0, 0));
    c.expected.push_back({32, static_cast<int64_t>(c.expected.size())});
    c.slices.push_back(S(kSliceP, 0, 1, 0));
    c.expected.push_back({33, static_cast<int64_t>(c.expected.size())});
    cases.push_back(c);
  }
  return cases;
}

TEST(PictureTimeline, OrderCountsAndDisplayOrderMatchHandTables) {
  for (const TPocCase& c : PocCases()) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> stream;
    Append(stream, WriteSps(c.sps));
    Append(stream, WritePps(c.bottom_present));
    for (const TSliceFields& f : c.slices) Append(stream, WriteSlice(c.sps, c.bottom_present, f));
    TTimelineRun run(WriteFixture(c.name + ".264", stream));
    const auto& pictures = run.Pictures();
    ASSERT_EQ(pictures.size(), c.expected.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
      SCOPED_TRACE("picture " + std::to_string(i));
      EXPECT_EQ(pictures[i].Poc, c.expected[i].poc);
      EXPECT_EQ(pictures[i].DisplayOrder, c.expected[i].display);
      EXPECT_EQ(pictures[i].Structure, c.expected[i].structure);
      EXPECT_EQ(pictures[i].FrameNum, static_cast<int32_t>(c.slices[i].frame_num));
      EXPECT_EQ(pictures[i].IDR, c.slices[i].idr);
    }
  }
}

TEST(PictureTimeline, FieldPairsAndBottomCountsOfFrames) {
  const TPocCase c = PocCases()[1];
  std::vector<uint8_t> stream;
  Append(stream, WriteSps(c.sps));
  Append(stream, WritePps(c.bottom_present));
  for (const TSliceFields& f : c.slices) Append(stream, WriteSlice(c.sps, c.bottom_present, f));
  TTimelineRun run(WriteFixture("fields.264", stream));
  const auto& p = run.Pictures();
  ASSERT_EQ(p.size(), 7u);
  const std::vector<bool> second = {false, true, false, true, false, false, false};
  for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].SecondField, second[i]) << i;
  // The MBAFF frame: top 4, bottom 4 + delta_pic_order_cnt_bottom.
  EXPECT_EQ(p[4].TopPoc, 4);
  EXPECT_EQ(p[4].BottomPoc, 5);
  EXPECT_EQ(p[5].Sequence, p[4].Sequence + 1);
}

TEST(PictureTimeline, SliceQpAndPictureBoundaries) {
  TSpsFields sps;
  std::vector<uint8_t> stream;
  Append(stream, WriteSps(sps));
  Append(stream, WritePps(false, -4));  // pic_init_qp 22
  TSliceFields a = Idr();
  a.qp_delta = 3;
  Append(stream, WriteSlice(sps, false, a));
  TSliceFields b = a;
  b.first_mb = 2;
  b.qp_delta = -2;
  Append(stream, WriteSlice(sps, false, b));  // same picture: only first_mb_in_slice differs
  const size_t secondPicture = stream.size();
  stream.insert(stream.end(), {0, 0, 0, 1, 0x09, 0x10});  // an access unit delimiter opens the next one
  TSliceFields c = S(kSliceP, 2, 1, 2);
  c.qp_delta = 10;
  Append(stream, WriteSlice(sps, false, c));
  TTimelineRun run(WriteFixture("qp.264", stream));
  const auto& p = run.Pictures();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].SliceCount, 2);
  EXPECT_EQ(p[0].QpMin, 20);
  EXPECT_EQ(p[0].QpMax, 25);
  EXPECT_DOUBLE_EQ(QpAverage(p[0]), 22.5);
  EXPECT_EQ(p[0].SliceTypes, 1);
  EXPECT_EQ(p[1].QpMin, 32);
  EXPECT_EQ(p[1].SliceTypes, 2);
  EXPECT_EQ(p[0].Offset, 0);
  EXPECT_EQ(p[1].Offset, static_cast<int64_t>(secondPicture));
  EXPECT_EQ(p[0].Size, static_cast<int64_t>(secondPicture));
  EXPECT_EQ(p[1].Offset + p[1].Size, static_cast<int64_t>(stream.size()));
}

TEST(PictureTimeline, QpOutOfRangeInADamagedStreamStaysInRange) {
  TSpsFields sps;
  std::vector<uint8_t> stream;
  Append(stream, WriteSps(sps));
  Append(stream, WritePps(false, -2147483647));
  TSliceFields f = Idr();
  f.qp_delta = -2147483647;
  Append(stream, WriteSlice(sps, false, f));
  TTimelineRun run(WriteFixture("qp-range.264", stream));
  ASSERT_EQ(run.Pictures().size(), 1u);
  EXPECT_EQ(run.Pictures()[0].QpMin, INT32_MIN);
}

TEST(PictureTimeline, TimesFromVuiTimingWithoutTimingSei) {
  // 25 frames a second: num_units_in_tick 1, time_scale 50. Decode order
  // I P B; the B is shown before the P, so presentation waits one frame.
  TSpsFields sps;
  sps.num_units_in_tick = 1;
  sps.time_scale = 50;
  std::vector<uint8_t> stream;
  Append(stream, WriteSps(sps));
  Append(stream, WritePps(false));
  for (const TSliceFields& f : {Idr(), S(kSliceP, 2, 1, 4), S(kSliceB, 0, 2, 2)})
    Append(stream, WriteSlice(sps, false, f));
  TTimelineRun run(WriteFixture("vui-times.264", stream));
  const auto& p = run.Pictures();
  ASSERT_EQ(p.size(), 3u);
  const double dts[] = {0, 0.04, 0.08}, pts[] = {0.04, 0.12, 0.08};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(p[i].Dts, dts[i], 1e-9) << i;
    EXPECT_NEAR(p[i].Pts, pts[i], 1e-9) << i;
  }
}

TEST(PictureTimeline, ZeroTimingValuesGiveNoTimes) {
  TSpsFields sps;
  sps.num_units_in_tick = 0;
  sps.time_scale = 50;
  std::vector<uint8_t> stream;
  Append(stream, WriteSps(sps));
  Append(stream, WritePps(false));
  Append(stream, WriteSlice(sps, false, Idr()));
  TTimelineRun run(WriteFixture("zero-tick.264", stream));
  ASSERT_EQ(run.Pictures().size(), 1u);
  EXPECT_FALSE(HasTime(run.Pictures()[0].Dts));
  EXPECT_FALSE(HasTime(run.Pictures()[0].Pts));
}

}  // namespace
}  // namespace velarin::test
