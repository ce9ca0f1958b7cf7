// The indexer's window walk: the map of a file equals the plain split of the
// whole file in memory, for hand-made edge cases and for streams whose start
// codes fall at every position around the edges of a small window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "bit_writer.h"
#include "h264_mapper_test_util.h"
#include "index/window_scanner.h"
#include "io/read_only_file.h"

namespace velarin::test {
namespace {

using Bytes = std::vector<uint8_t>;

std::vector<TH264Map> IndexBytes(const Bytes& bytes, int32_t window) {
  TTempFile file(bytes);
  TH264MapperThread mapper(window);
  EXPECT_TRUE(mapper.SetH264MapperFile(file.path(), 0, 0));
  EXPECT_TRUE(WaitFinished(mapper));
  const std::vector<TH264Map> map = MapOf(mapper);
  // Each record's header byte is kept beside it, for listings that read no file.
  for (size_t i = 0; i < map.size(); ++i)
    EXPECT_EQ(mapper.MapHeaderByte(static_cast<int64_t>(i)), bytes[map[i].Offset + map[i].NALByteIdx]) << i;
  return map;
}

struct TUnitShape {
  int64_t Offset;
  int32_t NALByteIdx, NALUnitType;
  int64_t NALUnitSize;
};

TEST(H264MapperScan, EdgeCasesOfTheStartCodeRule) {
  struct TCase {
    const char* name;
    Bytes bytes;
    std::vector<TUnitShape> units;
  };
  const std::vector<TCase> cases = {
      {"four-byte code at offset 0, three-byte code after it",
       {0, 0, 0, 1, 0x67, 0xAA, 0xBB, 0, 0, 1, 0x68, 0xCC},
       {{0, 4, 7, 7}, {7, 3, 8, 5}}},
      {"00 00 00 00 01 between two units: the first keeps one zero",
       {0, 0, 1, 0x67, 0xAA, 0, 0, 0, 0, 1, 0x68, 0xBB},
       {{0, 3, 7, 6}, {6, 4, 8, 6}}},
      {"a run of zeros before a start code belongs to the unit before",
       {0, 0, 1, 0x09, 0xF0, 0, 0, 0, 0, 0, 0, 0, 1, 0x67},
       {{0, 3, 9, 9}, {9, 4, 7, 5}}},
      {"garbage before the first start code", {0xFF, 0, 0x12, 0, 0, 1, 0x65, 0x88}, {{3, 3, 5, 5}}},
      {"a trailing 00 00 01 belongs to no unit", {0, 0, 1, 0x67, 0xAA, 0, 0, 1}, {{0, 3, 7, 5}}},
      {"a trailing 00 00 00 01 belongs to no unit", {0, 0, 1, 0x67, 0xAA, 0, 0, 0, 1}, {{0, 3, 7, 5}}},
      {"a last unit of just its header byte", {0, 0, 1, 0x67, 0xAA, 0, 0, 1, 0x68}, {{0, 3, 7, 5}, {5, 3, 8, 4}}},
      {"a bare start code", {0, 0, 1}, {}},
      {"an empty file", {}, {}},
      {"no start code at all", {1, 2, 3, 0, 0, 2, 0, 1, 0, 0}, {}},
  };
  for (const TCase& c : cases) {
    for (int32_t window : {TWindowScanner::kDefaultWindowSize, TWindowScanner::kMinWindowSize}) {
      SCOPED_TRACE(std::string(c.name) + ", window " + std::to_string(window));
      const auto map = IndexBytes(c.bytes, window);
      ASSERT_EQ(map.size(), c.units.size());
      for (size_t i = 0; i < map.size(); ++i) {
        EXPECT_EQ(map[i].Offset, c.units[i].Offset) << i;
        EXPECT_EQ(map[i].NALByteIdx, c.units[i].NALByteIdx) << i;
        EXPECT_EQ(map[i].NALUnitType, c.units[i].NALUnitType) << i;
        EXPECT_EQ(map[i].NALUnitSize, c.units[i].NALUnitSize) << i;
      }
      ExpectSameUnits(map, PlainSplit(c.bytes), "plain split");
    }
  }
}

// Non-slice units carry no peek; slices do, and only they.
TEST(H264MapperScan, SliceHeaderPeek) {
  Bytes stream = MakeNAL(0x67, TBitWriter().u(8, 66).u(16, 0).trailing().data());
  const Bytes idr = MakeNAL(0x65, TBitWriter().ue(0).ue(7).ue(0).trailing().data(), 3);
  const Bytes second = MakeNAL(0x65, TBitWriter().ue(396).ue(7).ue(0).trailing().data(), 3);
  // 23 leading zeros make the first code begin 00 00 01, which the stream
  // carries as 00 00 03 01: the peek must read it without the 03.
  const uint32_t far_mb = (1u << 23) - 1 + 5;
  const Bytes escaped = MakeNAL(0x41, TBitWriter().ue(far_mb).ue(5).ue(0).trailing().data());
  for (const Bytes* unit : {&idr, &second, &escaped}) stream.insert(stream.end(), unit->begin(), unit->end());
  const Bytes escape = {0, 0, 3, 1};
  ASSERT_NE(std::search(escaped.begin(), escaped.end(), escape.begin(), escape.end()), escaped.end());

  for (int32_t window : {TWindowScanner::kDefaultWindowSize, TWindowScanner::kMinWindowSize}) {
    const auto map = IndexBytes(stream, window);
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map[0].FirstMBInSlice, -1);
    EXPECT_EQ(map[0].SliceType, -1);
    EXPECT_EQ(map[1].FirstMBInSlice, 0);
    EXPECT_EQ(map[1].SliceType, 7);
    EXPECT_EQ(map[2].FirstMBInSlice, 396);
    EXPECT_EQ(map[2].SliceType, 7);
    EXPECT_EQ(map[3].FirstMBInSlice, static_cast<int32_t>(far_mb));
    EXPECT_EQ(map[3].SliceType, 5);
    ExpectSameUnits(map, PlainSplit(stream), "plain split");
  }
}

// A slice cut to its header byte has nothing to peek; a slice shorter than the
// peek reads only its own bytes, not the next unit's.
TEST(H264MapperScan, PeekStaysInsideTheUnit) {
  const Bytes stream = {0, 0, 1, 0x65, 0, 0, 1, 0x41, 0x80, 0, 0, 1, 0x41, 0x40, 0x01, 0x99};
  const auto map = IndexBytes(stream, TWindowScanner::kDefaultWindowSize);
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[0].FirstMBInSlice, -1);
  EXPECT_EQ(map[1].FirstMBInSlice, 0);  // 1 then zeros: 0, and the second code runs out: 0
  EXPECT_EQ(map[1].SliceType, 0);
  EXPECT_EQ(map[2].FirstMBInSlice, 1);  // 010
  ExpectSameUnits(map, PlainSplit(stream), "plain split");
}

TEST(H264MapperScan, StartCodesAtEveryPositionAroundTheWindowEdge) {
  const Bytes base = EdgeStream();
  for (size_t shift = 0; shift < 2 * TWindowScanner::kMinWindowSize + 8; ++shift) {
    Bytes stream(shift, 0xA5);  // a code-free prefix, skipped window by window when long
    stream.insert(stream.end(), base.begin(), base.end());
    for (int32_t window : {TWindowScanner::kMinWindowSize, TWindowScanner::kMinWindowSize + 1, 100}) {
      SCOPED_TRACE("shift " + std::to_string(shift) + ", window " + std::to_string(window));
      ExpectSameUnits(IndexBytes(stream, window), PlainSplit(stream), "window walk");
    }
  }
}

// Random streams dense in 00, 01 and 03 bytes, so start codes of both lengths,
// zero runs and cut codes turn up everywhere.
TEST(H264MapperScan, RandomStreamsEqualThePlainSplit) {
  uint32_t seed = 2024;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  for (int round = 0; round < 300; ++round) {
    Bytes stream(next() % 700);
    const uint32_t zero_share = 2 + next() % 5;  // out of 8
    for (auto& b : stream) {
      const uint32_t r = next() % 8;
      b = r < zero_share ? 0 : r == zero_share ? 1 : r == zero_share + 1 ? 3 : static_cast<uint8_t>(next());
    }
    const int32_t window = TWindowScanner::kMinWindowSize + static_cast<int32_t>(next() % 40);
    SCOPED_TRACE("round " + std::to_string(round) + ", window " + std::to_string(window));
    ExpectSameUnits(IndexBytes(stream, window), PlainSplit(stream), "window walk");
  }
}

// Checks the bytes a walk hands over with each unit against the file's.
class TWholeUnitCheck : public TUnitSink {
 public:
  explicit TWholeUnitCheck(const Bytes& Stream) : FStream(Stream) {}
  bool OnUnit(const TH264Map& Unit, uint8_t Header, const uint8_t* Whole) override {
    EXPECT_EQ(Header, FStream[Unit.Offset + Unit.NALByteIdx]) << Unit;
    if (Whole != nullptr) {
      EXPECT_GE(Unit.NALUnitSize, 0) << Unit;
      EXPECT_TRUE(std::equal(Whole, Whole + Unit.NALUnitSize, FStream.begin() + Unit.Offset)) << Unit;
    }
    Units.push_back(Unit);
    Wholes.push_back(Whole != nullptr);
    return true;
  }
  std::vector<TH264Map> Units;
  std::vector<bool> Wholes;

 private:
  const Bytes& FStream;
};

// The forward walk hands every unit that fits its window over with its bytes,
// at any window edge and with or without the read-ahead thread; the backward
// walk those whose bytes its window holds.
TEST(H264MapperScan, UnitBytesHandedOverAreTheFileBytes) {
  uint32_t seed = 77;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  for (int round = 0; round < 120; ++round) {
    Bytes stream(next() % 900);
    for (auto& b : stream) {
      const uint32_t r = next() % 8;
      b = r < 3 ? 0 : r == 3 ? 1 : static_cast<uint8_t>(next());
    }
    const int32_t window = TWindowScanner::kMinWindowSize + static_cast<int32_t>(next() % 60);
    TTempFile file(stream);
    TReadOnlyFile reader(file.path());
    std::atomic<bool> stop{false};
    const int64_t end = static_cast<int64_t>(stream.size());
    for (TReadAhead mode : {TReadAhead::Off, TReadAhead::Thread}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", window " + std::to_string(window) + ", read-ahead " +
                   std::to_string(mode == TReadAhead::Thread));
      TWindowScanner scanner(reader, window, stop, mode);
      TWholeUnitCheck forward(stream);
      ASSERT_EQ(scanner.WalkForward(0, end, forward), TScanResult::Completed);
      ExpectSameUnits(forward.Units, PlainSplit(stream), "forward walk");
      for (size_t i = 0; i < forward.Units.size(); ++i) {
        if (forward.Units[i].NALUnitSize + 4 <= window) {
          EXPECT_TRUE(forward.Wholes[i]) << forward.Units[i];
        }
      }

      TWholeUnitCheck backward(stream);
      int64_t next_start = -1;
      for (int64_t hi = end; hi > 0;) {
        const int64_t lo = std::max<int64_t>(0, hi - scanner.BackwardSpan());
        ASSERT_EQ(scanner.WalkBackward(lo, hi, end, next_start, backward), TScanResult::Completed);
        hi = lo;
      }
      EXPECT_EQ(backward.Units.size(), forward.Units.size());
    }
  }
}

// With the default window the forward walk reads chunks smaller than the
// window: units cut by a chunk's end, units longer than a chunk carried on
// over several chunks, and a unit longer than the window, each whole where the
// window holds it and of its true size (a window is its headroom and a
// chunk, so no unit much longer than the window can come whole).
TEST(H264MapperScan, UnitsAcrossChunksOfTheDefaultWindow) {
  constexpr int64_t kMiB = int64_t{1} << 20;
  const int64_t sizes[] = {100,          3 * kMiB + 7, 5 * kMiB + 3,  200, 9 * kMiB, 4 * kMiB,
                           19 * kMiB + 5, 300,         30 * kMiB + 1, 50,  6 * kMiB, 70};
  Bytes stream;
  for (size_t n = 0; n < std::size(sizes); ++n) {
    // Three- and four-byte start codes by turns; bytes without a code between.
    const Bytes code = n % 2 ? Bytes{0, 0, 0, 1, 0x41} : Bytes{0, 0, 1, 0x65};
    stream.insert(stream.end(), code.begin(), code.end());
    stream.resize(stream.size() + static_cast<size_t>(sizes[n]) - code.size(), 0x55);
  }
  TTempFile file(stream);
  TReadOnlyFile reader(file.path());
  std::atomic<bool> stop{false};
  const int32_t window = TWindowScanner::kDefaultWindowSize;
  for (TReadAhead mode : {TReadAhead::Off, TReadAhead::Thread}) {
    SCOPED_TRACE(mode == TReadAhead::Thread ? "read-ahead" : "no read-ahead");
    TWindowScanner scanner(reader, window, stop, mode);
    TWholeUnitCheck forward(stream);
    ASSERT_EQ(scanner.WalkForward(0, static_cast<int64_t>(stream.size()), forward), TScanResult::Completed);
    ExpectSameUnits(forward.Units, PlainSplit(stream), "forward walk");
    ASSERT_EQ(forward.Units.size(), std::size(sizes));
    for (size_t i = 0; i < forward.Units.size(); ++i) {
      EXPECT_EQ(forward.Units[i].NALUnitSize, sizes[i]) << i;
      EXPECT_EQ(forward.Wholes[i], sizes[i] <= window) << i;
    }
  }
  ExpectSameUnits(IndexBytes(stream, window), PlainSplit(stream), "indexer");
}

// A start range and an end range index only the units whose start codes begin
// inside the range; the last of them runs to the end of the range.
TEST(H264MapperScan, RangeOfTheFile) {
  const Bytes stream = EdgeStream();
  const auto all = PlainSplit(stream);
  TTempFile file(stream);
  TH264MapperThread mapper(TWindowScanner::kMinWindowSize);
  const int64_t start = all[2].Offset, end = all[6].Offset + 10;
  ASSERT_TRUE(mapper.SetH264MapperFile(file.path(), start, end));
  ASSERT_TRUE(WaitFinished(mapper));
  const Bytes part(stream.begin(), stream.begin() + end);
  auto want = PlainSplit(part);
  want.erase(want.begin(), want.begin() + 2);
  ExpectSameUnits(MapOf(mapper), want, "range");
  EXPECT_EQ(mapper.FileSize(), static_cast<int64_t>(stream.size()));
}

}  // namespace
}  // namespace velarin::test
