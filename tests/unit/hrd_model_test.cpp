// The CPB model: a written stream whose underflow point was worked out by hand
// from the arrival and removal times of H.264 clause C.1, the level's assumed
// buffer, and x264's own HRD streams, which must never underflow or overflow.
#include "analysis/hrd_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/bitrate.h"
#include "analysis/level_limits.h"
#include "timeline_test_support.h"

namespace velarin::test {
namespace {

std::vector<std::string> SplitCsv(const std::string& Row) {
  std::vector<std::string> cells;
  std::istringstream in(Row);
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  if (!Row.empty() && Row.back() == ',') cells.emplace_back();
  return cells;
}

// BitRate 64000 bits/s (999 + 1 << 6), CpbSize 40000 bits (2499 + 1 << 4),
// variable rate, 25 frames a second (tick 1/50), initial delay 0.5 s.
TSpsFields HrdSps() {
  TSpsFields sps;
  sps.num_units_in_tick = 1;
  sps.time_scale = 50;
  sps.hrd_bit_rate_value = 1000;
  sps.hrd_cpb_size_value = 2500;
  return sps;
}

// Access units padded to exact sizes: 2000 bytes for the first (parameter
// sets and buffering period included), 250 for the others, and 2500 for two
// big pictures at 5 and 6.
std::vector<uint8_t> HrdStream(std::vector<int64_t>& Sizes, bool LowDelay = false) {
  TSpsFields sps = HrdSps();
  sps.low_delay_hrd = LowDelay;
  std::vector<uint8_t> stream;
  const std::vector<int64_t> target = {2000, 250, 250, 250, 250, 2500, 2500, 250};
  for (size_t n = 0; n < target.size(); ++n) {
    std::vector<uint8_t> au;
    if (n == 0) {
      Append(au, WriteSps(sps));
      Append(au, WritePps(false));
      Append(au, WriteBufferingPeriod(45000, 0));
    }
    Append(au, WritePicTiming(static_cast<uint32_t>(2 * n), 0));
    TSliceFields f;
    f.kind = n == 0 ? kSliceI : kSliceP;
    f.idr = n == 0;
    f.nal_ref_idc = 2;
    f.frame_num = static_cast<uint32_t>(n);
    f.poc_lsb = static_cast<uint32_t>(2 * n);
    const size_t bare = au.size() + WriteSlice(sps, false, f).size();
    f.padding = static_cast<uint32_t>(target[n] - static_cast<int64_t>(bare));
    Append(au, WriteSlice(sps, false, f));
    EXPECT_EQ(static_cast<int64_t>(au.size()), target[n]) << n;
    Append(stream, au);
  }
  Sizes = target;
  return stream;
}

TEST(HrdModel, UnderflowAtTheFirstBigPictureThatArrivesLate) {
  std::vector<int64_t> sizes;
  TTimelineRun run(WriteFixture("hrd-underflow.264", HrdStream(sizes)));
  const std::vector<THrdSchedule> schedules = GetHrdSchedules(run.builder);
  ASSERT_EQ(schedules.size(), 1u);
  EXPECT_FALSE(schedules[0].Assumed);
  EXPECT_DOUBLE_EQ(schedules[0].BitRate, 64000);
  EXPECT_DOUBLE_EQ(schedules[0].CpbSize, 40000);
  const THrdTrace trace = RunHrdModel(run.builder, schedules[0]);
  ASSERT_EQ(trace.Pictures.size(), sizes.size());
  // t_r(n) = 0.5 + 0.04 n. Arrival starts at max(t_af(n-1), t_r(n) - 0.5):
  // AU 0 (16000 bits) 0 .. 0.25; AUs 1-4 (2000 bits, 1/32 s each) back to back
  // up to 0.375; AU 5 (20000 bits, 0.3125 s) 0.375 .. 0.6875, before its
  // removal at 0.70; AU 6 0.6875 .. 1.0, after its removal at 0.74: underflow.
  const double arrivalEnd[] = {0.25, 0.28125, 0.3125, 0.34375, 0.375, 0.6875, 1.0, 1.03125};
  for (size_t n = 0; n < sizes.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(trace.Pictures[n].Bits, sizes[n] * 8);
    EXPECT_NEAR(trace.Pictures[n].Removal, 0.5 + 0.04 * static_cast<double>(n), 1e-9);
    EXPECT_NEAR(trace.Pictures[n].ArrivalEnd, arrivalEnd[n], 1e-9);
    EXPECT_EQ(trace.Pictures[n].Event, n < 6 ? THrdEvent::None : THrdEvent::Underflow);
  }
  // Just before the first removal (0.5 s): AUs 0-4 (24000 bits) and 0.125 s of AU 5 (8000 bits).
  EXPECT_NEAR(trace.Pictures[0].FullnessBefore, 32000, 1e-6);
  EXPECT_NEAR(trace.Pictures[0].FullnessAfter, 16000, 1e-6);
  EXPECT_EQ(trace.Underflows, 2);
  EXPECT_EQ(trace.Overflows, 0);
}

TEST(HrdModel, LowDelayBigPicturesAreRemovedLateWithoutUnderflow) {
  // The same stream with low_delay_hrd_flag 1 (H.264 C.1.2): a picture still
  // arriving at its nominal removal time t_r,n is removed at
  // t_r,n + t_c * Ceil((t_af - t_r,n) / t_c), t_c = 1/50 s. AU 6 arrives
  // 0.6875 .. 1.0 (its arrival is unchanged: it waits for t_r,n - 0.5), due
  // at 0.74: removed at 0.74 + 13 t_c = 1.0. AU 7, 1.0 .. 1.03125, due at
  // 0.78: 0.78 + 13 t_c = 1.04.
  std::vector<int64_t> sizes;
  const std::string path = WriteFixture("hrd-low-delay.264", HrdStream(sizes, true));
  TTimelineRun run(path);
  const std::vector<THrdSchedule> schedules = GetHrdSchedules(run.builder);
  ASSERT_EQ(schedules.size(), 1u);
  EXPECT_TRUE(schedules[0].LowDelay);
  const THrdTrace trace = RunHrdModel(run.builder, schedules[0]);
  ASSERT_EQ(trace.Pictures.size(), sizes.size());
  const double removal[] = {0.5, 0.54, 0.58, 0.62, 0.66, 0.70, 1.0, 1.04};
  for (size_t n = 0; n < sizes.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_NEAR(trace.Pictures[n].Removal, removal[n], 1e-9);
    EXPECT_EQ(trace.Pictures[n].Late, n >= 6);
    EXPECT_EQ(trace.Pictures[n].Event, THrdEvent::None);
  }
  EXPECT_NEAR(trace.Pictures[7].ArrivalEnd, 1.03125, 1e-9);
  EXPECT_EQ(trace.Underflows, 0);
  // Just before AU 6 leaves at 1.0 it is the only one in the buffer, whole.
  EXPECT_NEAR(trace.Pictures[6].FullnessBefore, 20000, 1e-6);

  // The command line shows the same removals, with the late ones marked.
  std::string out;
  ASSERT_EQ(RunCommand(std::string(VELARIN_CLI_PATH) + " hrd " + path + " --format csv", &out), 0) << out;
  std::istringstream rows(out);
  std::string row;
  std::getline(rows, row);
  const std::vector<std::string> header = SplitCsv(row);
  const auto column = [&](const char* Name) { return std::find(header.begin(), header.end(), Name) - header.begin(); };
  ASSERT_EQ(column("late"), static_cast<ptrdiff_t>(header.size()) - 1) << row;
  size_t n = 0;
  for (; std::getline(rows, row); ++n) {
    SCOPED_TRACE(row);
    ASSERT_LT(n, sizes.size());
    const std::vector<std::string> cells = SplitCsv(row);
    ASSERT_EQ(cells.size(), header.size());
    EXPECT_NEAR(std::stod(cells[column("removal")]), removal[n], 1e-6);
    EXPECT_EQ(cells[column("event")], "");
    EXPECT_EQ(cells[column("late")], n >= 6 ? "1" : "0");
  }
  EXPECT_EQ(n, sizes.size());
}

TEST(HrdModel, OverflowWhenTheBufferIsSmallerThanTheInitialDelayFills) {
  // The same stream with a 30000-bit buffer: the 32000 bits before the first removal do not fit.
  std::vector<int64_t> sizes;
  std::vector<uint8_t> stream = HrdStream(sizes);
  TTimelineRun run(WriteFixture("hrd-overflow.264", stream));
  THrdSchedule schedule = GetHrdSchedules(run.builder).at(0);
  schedule.CpbSize = 30000;
  const THrdTrace trace = RunHrdModel(run.builder, schedule);
  ASSERT_FALSE(trace.Pictures.empty());
  EXPECT_EQ(trace.Pictures[0].Event, THrdEvent::Overflow);
}

TEST(HrdModel, StreamsWithoutHrdGetTheLevelsAssumedBuffer) {
  TSpsFields sps;  // level 3.0, Main: MaxBR 10000 x 1200, MaxCPB 10000 x 1200
  std::vector<uint8_t> stream;
  Append(stream, WriteSps(sps));
  Append(stream, WritePps(false));
  TSliceFields f;
  f.kind = kSliceI;
  f.idr = true;
  Append(stream, WriteSlice(sps, false, f));
  TTimelineRun run(WriteFixture("hrd-assumed.264", stream));
  const std::vector<THrdSchedule> schedules = GetHrdSchedules(run.builder);
  ASSERT_EQ(schedules.size(), 1u);
  EXPECT_TRUE(schedules[0].Assumed);
  EXPECT_DOUBLE_EQ(schedules[0].BitRate, 12000000);
  EXPECT_DOUBLE_EQ(schedules[0].CpbSize, 12000000);
  EXPECT_EQ(ScheduleName(schedules[0], run.builder.Timing()), "assumed (Level 3.0)");
  const THrdTrace trace = RunHrdModel(run.builder, schedules[0]);
  ASSERT_EQ(trace.Pictures.size(), 1u);
  EXPECT_EQ(trace.Pictures[0].Event, THrdEvent::None);
  EXPECT_NEAR(trace.Pictures[0].Removal, 1.0, 1e-9);  // a full buffer at MaxBR: one second
}

TEST(HrdModel, LevelLimitsTable) {
  struct TCase {
    uint32_t profile, level, set3;
    uint64_t maxBR, maxCPBNal;
  } cases[] = {
      {66, 11, 1, 128000, 420000},         // level 1b
      {77, 31, 0, 14000000, 16800000},     //
      {100, 40, 0, 25000000, 37500000},    // High: 1250 / 1500
      {110, 51, 0, 720000000, 864000000},  // High 10: 3000 / 3600
      {100, 11, 1, 240000, 750000},        // level 1.1 in High (no 1b)
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.profile) + " " + std::to_string(c.level));
    const TLevelLimits l = GetLevelLimits(c.profile, c.level, c.set3);
    ASSERT_TRUE(l.Known);
    EXPECT_EQ(l.MaxBR, c.maxBR);
    EXPECT_EQ(l.MaxCPBNal, c.maxCPBNal);
  }
  EXPECT_FALSE(GetLevelLimits(77, 7, 0).Known);
}

TEST(HrdModel, X264HrdStreamsNeitherUnderflowNorOverflow) {
  for (const char* mode : {"cbr", "vbr"}) {
    SCOPED_TRACE(mode);
    const std::string path =
        X264Stream(std::string("hrd-") + mode + ".264",
                   std::string("--bitrate 400 --vbv-maxrate 400 --vbv-bufsize 800 --keyint 25 --nal-hrd ") + mode, 100);
    if (path.empty()) GTEST_SKIP() << "x264 or ffmpeg is not installed";
    TTimelineRun run(path);
    const std::vector<THrdSchedule> schedules = GetHrdSchedules(run.builder);
    ASSERT_FALSE(schedules.empty());
    for (const THrdSchedule& s : schedules) {
      EXPECT_FALSE(s.Assumed);
      EXPECT_EQ(s.Cbr, std::string(mode) == "cbr");
      const THrdTrace trace = RunHrdModel(run.builder, s);
      EXPECT_EQ(trace.Pictures.size(), 100u);
      EXPECT_EQ(trace.Underflows, 0);
      EXPECT_EQ(trace.Overflows, 0);
    }
  }
}

TEST(Bitrate, WindowAndGopRatesOfTheWrittenStream) {
  std::vector<int64_t> sizes;
  TTimelineRun run(WriteFixture("bitrate.264", HrdStream(sizes)));
  const std::vector<TBitratePoint> points = ComputeBitrates(run.builder, 0.1);
  ASSERT_EQ(points.size(), sizes.size());
  // Pictures every 0.04 s: the 0.1 s window ending at picture n holds pictures
  // n-2..n (decode times in (t - 0.1, t]); the first ones divide by the time elapsed.
  EXPECT_NEAR(points[0].WindowBitrate, 16000 / 0.04, 1e-6);
  EXPECT_NEAR(points[1].WindowBitrate, 18000 / 0.08, 1e-6);
  EXPECT_NEAR(points[4].WindowBitrate, 6000 / 0.1, 1e-6);
  EXPECT_NEAR(points[6].WindowBitrate, 42000 / 0.1, 1e-6);
  // One GOP: 16000 + 5 x 2000 + 2 x 20000 bits in 8 x 0.04 s.
  for (const TBitratePoint& p : points) {
    EXPECT_EQ(p.GOP, 0);
    EXPECT_NEAR(p.GOPBitrate, 66000 / 0.32, 1e-6);
  }
  const TBitrateLimits limits = GetBitrateLimits(run.builder);
  EXPECT_DOUBLE_EQ(limits.HrdBitRate, 64000);
  EXPECT_DOUBLE_EQ(limits.MaxBR, 12000000);
  EXPECT_FALSE(limits.AssumedTiming);
}

}  // namespace
}  // namespace velarin::test
