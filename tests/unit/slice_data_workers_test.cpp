// Slices read on worker threads: the macroblock walk and the checker give the
// same slices, records and findings, in the same order, with any number of
// workers as with none, also where the parameter sets change under slices
// still being read, and the walk stops where its observer says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/macroblock_walk.h"
#include "analysis/slice_data_workers.h"
#include "checker_test_support.h"
#include "fixtures.h"
#include "nal_split.h"
#include "partitioned_stream.h"
#include "timeline_test_support.h"

namespace velarin::test {
namespace {

constexpr int kWorkerCounts[] = {1, 3};

// What the walk hands its observer of one slice, as text.
std::string Described(const TSliceMacroblocks& Slice) {
  const TSliceContext& c = *Slice.Slice;
  const TSliceData& d = *Slice.Data;
  std::string t = "unit " + std::to_string(Slice.Unit) + " at " + std::to_string(Slice.Offset) + " picture " +
                  std::to_string(Slice.Picture) + " type " + std::to_string(c.nal_unit_type) + " first_mb " +
                  std::to_string(c.Header.first_mb_in_slice) + " pps " +
                  std::to_string(c.Sets.PPS->pic_parameter_set_id) + " width " +
                  std::to_string(c.Sets.SPS->seq_parameter_set_data.pic_width_in_mbs_minus1 + 1) + " of " +
                  std::to_string(d.PicSizeInMbs) + (d.Failed ? " failed: " + d.Error.Reason : std::string()) + ":";
  for (const TMacroblock& mb : d.Macroblocks)
    t += " " + std::to_string(mb.mb_addr) + "/" + MbTypeName(mb.mb_type) + "/" + std::to_string(mb.QPY) + "/" +
         std::to_string(mb.first_bit) + "+" + std::to_string(mb.bits);
  return t;
}

std::vector<std::string> Walked(const TTimelineRun& Run, int Workers) {
  std::vector<std::string> slices;
  const auto records = [&](int64_t Index, TH264Map& Record) { return Run.mapper.MapRecord(Index, Record); };
  EXPECT_TRUE(WalkMacroblocks(
      Run.file, records, Run.mapper.MapCount(),
      [&](const TSliceMacroblocks& s) {
        slices.push_back(Described(s));
        return true;
      },
      Workers));
  return slices;
}

// Two x264 streams of other sizes one after the other: the second's SPS and
// PPS replace the first's ids at its IDR picture, while the first's last
// slices may still be read.
std::string ResizedStream() {
  const std::string small = X264Stream("workers-small.264", "--slices 2 --bframes 2", 12, "176x144");
  const std::string large = X264Stream("workers-large.264", "--slices 3 --bframes 2", 12, "352x288");
  if (small.empty() || large.empty()) return {};
  std::vector<uint8_t> bytes = ReadWholeFile(small);
  const std::vector<uint8_t> second = ReadWholeFile(large);
  bytes.insert(bytes.end(), second.begin(), second.end());
  return WriteFixture("workers-resized.264", bytes);
}

std::string PartitionedStream() {
  const std::string source =
      X264Stream("workers-partition-source.264", "--profile baseline --slices 3 --qp 30", 8, "176x144");
  return source.empty() ? std::string() : WriteFixture("workers-partitioned.264", JoinUnits(PartitionSlices(ReadWholeFile(source))));
}

// The x264 streams, and conformance streams damaged, interlaced, with
// slice groups, with the 8x8 transform and with missing sets, when they are there.
std::vector<std::string> Streams() {
  std::vector<std::string> files;
  for (const std::string& file : {ResizedStream(), PartitionedStream()})
    if (!file.empty()) files.push_back(file);
  const std::string dir = StreamsDir();
  if (!dir.empty())
    for (const char* name : {"Error_I_P.264", "CI1_FT_B.264", "BA3_SVA_C.264", "FRExt1_Panasonic_D.264",
                             "zero-cropping.264", "MR2_TANDBERG_E.264"})
      files.push_back(dir + "/avc/" + name);
  return files;
}

TEST(SliceDataWorkers, TheWalkHandsBackWhatItReadsAloneInTheSameOrder) {
  const std::vector<std::string> files = Streams();
  if (files.empty()) GTEST_SKIP() << "x264 is missing and no conformance streams are given";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const TTimelineRun run(file);
    const std::vector<std::string> alone = Walked(run, 0);
    ASSERT_FALSE(alone.empty());
    for (const int workers : kWorkerCounts) {
      const std::vector<std::string> shared = Walked(run, workers);
      ASSERT_EQ(shared.size(), alone.size()) << workers << " workers";
      for (size_t i = 0; i < alone.size(); ++i) ASSERT_EQ(shared[i], alone[i]) << workers << " workers, slice " << i;
    }
  }
}

TEST(SliceDataWorkers, SlicesKeepTheSetsTheyWereCodedWith) {
  const std::string file = ResizedStream();
  if (file.empty()) GTEST_SKIP() << "x264 is missing";
  const TTimelineRun run(file);
  for (const int workers : kWorkerCounts) {
    int sizes[2] = {};
    bool large = false;
    const auto records = [&](int64_t Index, TH264Map& Record) { return run.mapper.MapRecord(Index, Record); };
    WalkMacroblocks(
        run.file, records, run.mapper.MapCount(),
        [&](const TSliceMacroblocks& s) {
          large = large || s.Data->PicSizeInMbs == 396;
          EXPECT_EQ(s.Data->PicSizeInMbs, large ? 396 : 99) << "slice at " << s.Offset;
          EXPECT_FALSE(s.Data->Failed) << s.Data->Error.Reason;
          ++sizes[large];
          return true;
        },
        workers);
    EXPECT_EQ(sizes[0], 12 * 2) << workers << " workers";
    EXPECT_EQ(sizes[1], 12 * 3) << workers << " workers";
  }
}

TEST(SliceDataWorkers, TheWalkStopsWhereItsObserverSays) {
  const std::string file = ResizedStream();
  if (file.empty()) GTEST_SKIP() << "x264 is missing";
  const TTimelineRun run(file);
  const auto records = [&](int64_t Index, TH264Map& Record) { return run.mapper.MapRecord(Index, Record); };
  for (const int workers : {0, 1, 3}) {
    for (const int last : {0, 4, 30}) {
      int seen = 0;
      const bool whole = WalkMacroblocks(
          run.file, records, run.mapper.MapCount(),
          [&](const TSliceMacroblocks&) { return seen++ < last; }, workers);
      EXPECT_FALSE(whole) << workers << " workers";
      EXPECT_EQ(seen, last + 1) << workers << " workers";
    }
  }
}

// Damage in slice data in every picture, so that the slice-data findings pass
// their per-clause limit among those of the other groups.
std::string DamagedStream() {
  const std::string source = X264Stream("workers-damage-source.264", "--slices 2 --bframes 2", 80, "176x144");
  if (source.empty()) return {};
  const std::vector<uint8_t> clean = ReadWholeFile(source);
  std::vector<uint8_t> bytes;
  int slices = 0;
  for (const TNALSpan& unit : SplitNALUnits(clean)) {
    const bool slice = unit.Type == 1 || unit.Type == 5;
    // Every slice loses its last bytes; every third one also has bytes of its data turned.
    const size_t end = slice ? unit.End - std::min<size_t>(3, unit.Size() / 4) : unit.End;
    const size_t from = bytes.size();
    bytes.insert(bytes.end(), clean.begin() + static_cast<std::ptrdiff_t>(unit.Offset),
                 clean.begin() + static_cast<std::ptrdiff_t>(end));
    if (slice && slices++ % 3 == 0)
      for (size_t at = from + static_cast<size_t>(unit.CodeLength) + 12; at + 2 < bytes.size(); at += 17) bytes[at] ^= 0x5A;
  }
  return WriteFixture("workers-damaged.264", bytes);
}

TEST(SliceDataWorkers, TheCheckerReportsInStreamOrderWithAnyNumberOfWorkers) {
  std::vector<std::string> files = Streams();
  if (const std::string damaged = DamagedStream(); !damaged.empty()) files.push_back(damaged);
  if (const std::string dir = StreamsDir(); !dir.empty()) files.push_back(dir + "/avc/missing-ps.264");
  if (files.empty()) GTEST_SKIP() << "x264 is missing and no conformance streams are given";
  bool pastLimit = false;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const auto texts = [](const TCollectedFindings& Findings) {
      std::vector<std::string> lines;
      for (const TCheckMessage& m : Findings.Messages)
        lines.push_back(std::to_string(static_cast<int>(m.Type)) + " " + CheckGroupName(static_cast<uint32_t>(m.Group)) +
                        " " + FormatCheckMessage(m));
      return lines;
    };
    const std::vector<std::string> alone = texts(CheckFile(file, kAllCheckGroups, 0));
    for (const std::string& line : alone) pastLimit = pastLimit || line.find("further findings of this clause in group \"slice_data\"") != std::string::npos;
    for (const int workers : kWorkerCounts) {
      const std::vector<std::string> shared = texts(CheckFile(file, kAllCheckGroups, workers));
      ASSERT_EQ(shared.size(), alone.size()) << workers << " workers";
      for (size_t i = 0; i < alone.size(); ++i) ASSERT_EQ(shared[i], alone[i]) << workers << " workers, finding " << i;
    }
  }
  if (HaveProgram("x264")) {
    EXPECT_TRUE(pastLimit) << "the damaged stream should pass the slice-data findings' limit";
  }
}

}  // namespace
}  // namespace velarin::test
