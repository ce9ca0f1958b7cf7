// Navigation queries: the map queries' bounds (IncludeStart, IncludeEnd, the
// end of the file), the parameter-set lookups, and the direct file scans, which
// must give the map's answers for every unit of a stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bit_writer.h"
#include "h264_mapper_test_util.h"
#include "index/window_scanner.h"
#include "log.h"
#include "log_capture.h"

namespace velarin::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Two garbage bytes, then SPS PPS SEI | IDR (two slices) | AUD P | SPS PPS P | B EOS.
Bytes QueryStream() {
  Bytes s = {0x12, 0x34};
  auto add = [&](const Bytes& unit) { s.insert(s.end(), unit.begin(), unit.end()); };
  add(MakeNAL(0x67, TBitWriter().u(8, 77).u(16, 30).ue(0).trailing().data()));
  add(MakeNAL(0x68, TBitWriter().ue(0).ue(0).trailing().data(), 3));
  add(MakeNAL(0x06, TBitWriter().u(8, 5).u(8, 1).u(8, 0).trailing().data(), 3));
  add(MakeNAL(0x65, TBitWriter().ue(0).ue(7).ue(0).trailing().data()));
  add(MakeNAL(0x65, TBitWriter().ue(396).ue(7).ue(0).trailing().data(), 3));
  add(MakeNAL(0x09, TBitWriter().u(3, 1).trailing().data()));
  add(MakeNAL(0x41, TBitWriter().ue(0).ue(5).ue(0).trailing().data(), 3));
  add(MakeNAL(0x67, TBitWriter().u(8, 77).u(16, 30).ue(1).trailing().data()));
  add(MakeNAL(0x68, TBitWriter().ue(1).ue(1).trailing().data(), 3));
  add(MakeNAL(0x41, TBitWriter().ue(0).ue(5).ue(1).trailing().data(), 3));
  add(MakeNAL(0x01, TBitWriter().ue(0).ue(6).ue(1).trailing().data(), 3));
  add(MakeNAL(0x0B, {}, 3));
  return s;
}

struct TIndexed {
  explicit TIndexed(const Bytes& bytes, int32_t window = TWindowScanner::kDefaultWindowSize)
      : file(bytes), mapper(std::make_unique<TH264MapperThread>(window)) {
    EXPECT_TRUE(mapper->SetH264MapperFile(file.path(), 0, 0));
    EXPECT_TRUE(WaitFinished(*mapper));
    units = MapOf(*mapper);
  }
  TTempFile file;
  std::unique_ptr<TH264MapperThread> mapper;
  std::vector<TH264Map> units;
};

TEST(H264MapperQuery, MapBounds) {
  const Bytes stream = QueryStream();
  TIndexed ix(stream);
  const auto& u = ix.units;
  ASSERT_EQ(u.size(), 12u);
  TH264MapperThread& m = *ix.mapper;
  const int64_t size = static_cast<int64_t>(stream.size());
  struct TCase {
    const char* name;
    bool next;  // GetH264NextMapRecord, else GetH264PrevMapRecord
    int64_t offset;
    bool include;
    int32_t type;
    int want;  // index into the map, -1 for not found
  };
  const std::vector<TCase> cases = {
      {"next at a unit, IncludeStart", true, u[3].Offset, true, -1, 3},
      {"next at a unit, without", true, u[3].Offset, false, -1, 4},
      {"next inside a unit", true, u[3].Offset + 1, false, -1, 4},
      {"next of a type", true, u[0].Offset, false, 7, 7},
      {"next from the start of the file", true, 0, false, -1, 0},
      {"next after the last unit", true, u[11].Offset, false, -1, -1},
      {"next of a type that is absent", true, 0, true, 20, -1},
      {"prev at a unit, IncludeEnd", false, u[3].Offset, true, -1, 3},
      {"prev at a unit, without", false, u[3].Offset, false, -1, 2},
      {"prev inside a unit", false, u[3].Offset + 1, false, -1, 3},
      {"prev of a type", false, u[7].Offset, false, 8, 1},
      {"prev at the last unit, IncludeEnd", false, u[11].Offset, true, -1, 11},
      {"prev at the file size", false, size, false, -1, 11},
      {"prev of a type at the file size", false, size, false, 7, 7},
      {"prev in the garbage before the first unit", false, 1, true, -1, -1},
      {"prev at the first unit, without", false, u[0].Offset, false, -1, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TH264Map got;
    const bool found = c.next ? m.GetH264NextMapRecord(c.offset, got, c.include, c.type)
                              : m.GetH264PrevMapRecord(c.offset, got, c.include, c.type);
    ASSERT_EQ(found, c.want >= 0);
    if (found) {
      EXPECT_TRUE(SameUnit(got, u[static_cast<size_t>(c.want)])) << got;
    } else {
      EXPECT_TRUE(SameUnit(got, TH264Map{0, 0, 0, 0, -1, -1})) << "a failed query leaves the empty record";
    }
  }
}

TEST(H264MapperQuery, PreviousSPSAndPPS) {
  TIndexed ix(QueryStream());
  const auto& u = ix.units;
  TH264MapperThread& m = *ix.mapper;
  struct TCase {
    const char* name;
    int64_t offset;
    bool map_found, scan_found;
    int sps, pps;  // map answers
  };
  const std::vector<TCase> cases = {
      {"after the first pair", u[3].Offset, true, true, 0, 1},
      {"after the second pair", u[9].Offset, true, true, 7, 8},
      {"between the second SPS and PPS", u[8].Offset, true, true, 7, 1},
      // Before the first PPS the map takes the first PPS after the offset; a
      // scan of the file only looks back.
      {"between the first SPS and PPS", u[1].Offset, true, false, 0, 1},
      {"at the first SPS", u[0].Offset, true, false, 0, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TH264Map sps, pps;
    ASSERT_EQ(m.GetH264PrevSPSAndPPSMapRecord(c.offset, sps, pps), c.map_found);
    EXPECT_TRUE(SameUnit(sps, u[static_cast<size_t>(c.sps)])) << sps;
    EXPECT_TRUE(SameUnit(pps, u[static_cast<size_t>(c.pps)])) << pps;
    TH264Map scan_sps, scan_pps;
    ASSERT_EQ(m.FindH264PrevSPSAndPPS(c.offset, scan_sps, scan_pps), c.scan_found);
    if (c.scan_found) {
      EXPECT_TRUE(SameUnit(scan_sps, sps)) << scan_sps;
      EXPECT_TRUE(SameUnit(scan_pps, pps)) << scan_pps;
    }
  }
  Bytes no_pps = MakeNAL(0x67, TBitWriter().u(8, 66).u(16, 0).trailing().data());
  TIndexed without(no_pps);
  TH264Map sps, pps;
  EXPECT_FALSE(without.mapper->GetH264PrevSPSAndPPSMapRecord(static_cast<int64_t>(no_pps.size()), sps, pps));
  EXPECT_FALSE(without.mapper->FindH264PrevSPSAndPPS(static_cast<int64_t>(no_pps.size()), sps, pps));
}

// For every unit of a stream, each type present and both bound rules, the
// direct scans answer as the complete map does; backward only as far as one
// window reaches.
void ExpectScansAgreeWithMap(const Bytes& stream, int32_t window) {
  TIndexed ix(stream, window);
  TH264MapperThread& m = *ix.mapper;
  const int64_t span = TWindowScanner::BackwardSpanFor(window);
  std::vector<int32_t> types = {-1};
  for (const TH264Map& unit : ix.units) {
    if (std::find(types.begin(), types.end(), unit.NALUnitType) == types.end()) types.push_back(unit.NALUnitType);
  }
  std::vector<int64_t> offsets = {0, static_cast<int64_t>(stream.size())};
  for (const TH264Map& unit : ix.units) offsets.push_back(unit.Offset);
  for (int64_t offset : offsets) {
    for (int32_t type : types) {
      for (bool include : {false, true}) {
        SCOPED_TRACE("offset " + std::to_string(offset) + ", type " + std::to_string(type) +
                     (include ? ", inclusive" : ""));
        TH264Map from_map, from_file;
        bool in_map = m.GetH264NextMapRecord(offset, from_map, include, type);
        ASSERT_EQ(m.FindH264NextNALUnit(offset, from_file, include, type), in_map);
        if (in_map) {
          ASSERT_TRUE(SameUnit(from_file, from_map)) << from_file << " vs " << from_map;
        }

        in_map = m.GetH264PrevMapRecord(offset, from_map, include, type);
        const int64_t hi = std::min<int64_t>(include ? offset + 1 : offset, static_cast<int64_t>(stream.size()));
        const bool reachable = in_map && from_map.Offset >= hi - span;
        ASSERT_EQ(m.FindH264PrevNALUnit(offset, from_file, include, type), reachable);
        if (reachable) {
          ASSERT_TRUE(SameUnit(from_file, from_map)) << from_file << " vs " << from_map;
        }
      }
    }
  }
}

TEST(H264MapperQuery, DirectScansAgreeWithTheMap) {
  ExpectScansAgreeWithMap(QueryStream(), TWindowScanner::kDefaultWindowSize);
  ExpectScansAgreeWithMap(QueryStream(), TWindowScanner::kMinWindowSize);
  ExpectScansAgreeWithMap(EdgeStream(), TWindowScanner::kMinWindowSize);
  ExpectScansAgreeWithMap(EdgeStream(), 200);
  uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  for (int round = 0; round < 30; ++round) {
    Bytes stream(next() % 400);
    for (auto& b : stream) {
      const uint32_t r = next() % 8;
      b = r < 4 ? 0 : r == 4 ? 1 : static_cast<uint8_t>(next());
    }
    SCOPED_TRACE("random stream " + std::to_string(round));
    ExpectScansAgreeWithMap(stream, TWindowScanner::kMinWindowSize + static_cast<int32_t>(next() % 64));
  }
}

TEST(H264MapperQuery, SeveralPreviousUnits) {
  const Bytes stream = EdgeStream();
  // A small window makes the scan go back window by window.
  TIndexed ix(stream, TWindowScanner::kMinWindowSize);
  const auto& u = ix.units;
  TH264MapperThread& m = *ix.mapper;
  const int n = static_cast<int>(u.size());
  std::vector<int64_t> offsets = {static_cast<int64_t>(stream.size())};
  for (const TH264Map& unit : u) offsets.push_back(unit.Offset);
  for (int64_t offset : offsets) {
    for (bool include : {false, true}) {
      // The map's units before the offset, nearest first.
      std::vector<TH264Map> before;
      for (int i = n - 1; i >= 0; --i) {
        if (u[i].Offset < offset || (include && u[i].Offset == offset)) before.push_back(u[i]);
      }
      for (int count : {1, 3, n + 5}) {
        SCOPED_TRACE("offset " + std::to_string(offset) + ", count " + std::to_string(count) +
                     (include ? ", inclusive" : ""));
        std::vector<TH264Map> got = {u[0]};  // replaced, not appended to
        ASSERT_TRUE(m.FindH264PrevSeveralNALUnits(offset, got, count, include));
        const std::vector<TH264Map> want(before.begin(), before.begin() + std::min<size_t>(count, before.size()));
        ExpectSameUnits(got, want, "several previous units");
      }
    }
  }
  std::vector<TH264Map> list;
  EXPECT_TRUE(m.FindH264PrevSeveralNALUnits(0, list, 5, false));
  EXPECT_TRUE(list.empty());
  m.ClearTempH264MapList();
}

TEST(H264MapperQuery, WithoutAFile) {
  std::vector<std::string> lines;
  {
    test::TLogCapture log;
    TH264MapperThread m;
    EXPECT_FALSE(m.SetH264MapperFile("/nonexistent/velarin/stream.264", 0, 0));
    EXPECT_FALSE(m.SetH264MapperFile(std::filesystem::temp_directory_path().string(), 0, 0));
    TH264Map a, b;
    std::vector<TH264Map> list;
    EXPECT_FALSE(m.FindH264NextNALUnit(0, a, true, -1));
    EXPECT_FALSE(m.FindH264PrevNALUnit(100, a, true, -1));
    EXPECT_FALSE(m.FindH264PrevSPSAndPPS(100, a, b));
    EXPECT_FALSE(m.FindH264PrevSeveralNALUnits(100, list, 3, true));
    EXPECT_FALSE(m.GetH264NextMapRecord(0, a, true, -1));
    EXPECT_FALSE(m.GetH264PrevMapRecord(100, a, true, -1));
    EXPECT_FALSE(m.Finished());
    EXPECT_EQ(m.MapCount(), 0);
    lines = log.Lines;
  }
  const std::vector<std::string> want = {
      "Error in TH264MapperThread.FindH264NextNALUnit - filestream is not open.",
      "Error in TH264MapperThread.FindH264PrevNALUnit - filestream is not open.",
      "Error in TH264MapperThread.FindH264PrevSPSAndPPS - filestream is not open.",
      "Error in TH264MapperThread.FindH264PrevSeveralNALUnits - filestream is not open.",
  };
  EXPECT_EQ(lines, want);
}

TEST(H264MapperQuery, OneFilePerIndexer) {
  TTempFile file(QueryStream());
  TH264MapperThread m;
  ASSERT_TRUE(m.SetH264MapperFile(file.path(), 0, 0));
  EXPECT_FALSE(m.SetH264MapperFile(file.path(), 0, 0));
  ASSERT_TRUE(WaitFinished(m));
  EXPECT_EQ(m.MapCount(), 12);
  TH264Map last;
  ASSERT_TRUE(m.MapRecord(11, last));
  EXPECT_EQ(m.LastMappedOffset(), last.Offset);
  EXPECT_FALSE(m.MapRecord(12, last));
  EXPECT_FALSE(m.MapRecord(-1, last));
}

}  // namespace
}  // namespace velarin::test
