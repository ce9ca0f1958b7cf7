// The analysis builders' unit reader: whatever it was told to expect, each
// read gives the unit's RBSP as the file holds it; what it expects lets one
// read serve many small units and skips the unwanted tails of large ones.
#include "analysis/unit_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bitstream/emulation_prevention.h"
#include "fixtures.h"
#include "io/read_only_file.h"

namespace velarin {
namespace {

using TBytes = std::vector<uint8_t>;

struct TStream {
  TBytes Bytes;
  std::vector<TH264Map> Units;
};

// Units of the given payload sizes, four-byte start codes, payloads that hold
// emulation prevention bytes (00 00 03) now and then.
TStream MakeStream(const std::vector<int64_t>& PayloadSizes) {
  TStream s;
  uint32_t seed = 11;
  for (const int64_t payload : PayloadSizes) {
    TH264Map unit{};
    unit.Offset = static_cast<int64_t>(s.Bytes.size());
    unit.NALByteIdx = 4;
    unit.NALUnitType = 1;
    s.Bytes.insert(s.Bytes.end(), {0, 0, 0, 1, 0x41});
    for (int64_t i = 0; i < payload; ++i) {
      seed = seed * 1664525u + 1013904223u;
      if (i % 997 == 500 && i + 3 < payload) {
        s.Bytes.insert(s.Bytes.end(), {0, 0, 3});
        i += 2;
      } else {
        s.Bytes.push_back(static_cast<uint8_t>(0x80 | (seed >> 24)));
      }
    }
    unit.NALUnitSize = static_cast<int64_t>(s.Bytes.size()) - unit.Offset;
    s.Units.push_back(unit);
  }
  return s;
}

// The RBSP of at most MaxBytes of Unit, from the bytes in memory.
TBytes Expected(const TBytes& File, const TH264Map& Unit, int32_t MaxBytes) {
  const int64_t start = Unit.Offset + Unit.NALByteIdx;
  const int64_t count = std::min(
      {Unit.NALUnitSize - Unit.NALByteIdx, static_cast<int64_t>(MaxBytes), static_cast<int64_t>(File.size()) - start});
  TBytes rbsp(static_cast<size_t>(std::max<int64_t>(count, 0)) + 8);
  const int32_t size =
      count > 0 ? RemoveEmulationPreventionBytes(File.data() + start, static_cast<int32_t>(count), rbsp.data()) : 0;
  rbsp.resize(static_cast<size_t>(size));
  return rbsp;
}

TBytes Got(const TUnitReader& Reader) { return TBytes(Reader.Data(), Reader.Data() + Reader.Size()); }

// Tiny, small and slice-sized units, mixed, with two longer than a fetch
// covers among them.
std::vector<int64_t> MixedSizes() {
  const int64_t kinds[] = {3, 200, 900, 1500, 3000, 6000, 20000, 150000};
  std::vector<int64_t> sizes;
  uint32_t seed = 5;
  for (int i = 0; i < 400; ++i) {
    seed = seed * 1103515245u + 12345u;
    sizes.push_back(i == 100 ? int64_t{5} << 20 : i == 250 ? int64_t{3} << 19 : kinds[(seed >> 16) % 8]);
  }
  return sizes;
}

TEST(UnitReader, EveryReadGivesTheUnitAsTheFileHoldsItWhateverWasExpected) {
  const TStream stream = MakeStream(MixedSizes());
  const std::string path = test::WriteFixture("unit-reader.264", stream.Bytes);
  const int32_t kWants[] = {kSliceHeaderFirstReadBytes, kParameterSetReadBytes, kSEIReadBytes, 7};
  auto wantOf = [&](size_t i) { return kWants[i % 4]; };
  enum class TPlan { Exact, None, Wrong };
  for (const TPlan plan : {TPlan::Exact, TPlan::None, TPlan::Wrong}) {
    SCOPED_TRACE("plan " + std::to_string(static_cast<int>(plan)));
    TReadOnlyFile file;
    ASSERT_TRUE(file.Open(path));
    TUnitReader reader(file);
    std::vector<int32_t> wanted;
    for (size_t i = 0; i < stream.Units.size(); ++i)
      wanted.push_back(plan == TPlan::Exact ? wantOf(i) : plan == TPlan::Wrong ? wantOf(i + 1) : 0);
    if (plan != TPlan::None) reader.Expect(stream.Units, wanted);
    for (size_t i = 0; i < stream.Units.size(); ++i) {
      const TH264Map& unit = stream.Units[i];
      ASSERT_TRUE(reader.Read(unit, wantOf(i))) << "unit " << i;
      ASSERT_EQ(Got(reader), Expected(stream.Bytes, unit, wantOf(i))) << "unit " << i;
      // A second, longer read of the same unit, as a slice header that runs
      // past its first KiB is read again.
      if (i % 7 == 0) {
        ASSERT_TRUE(reader.Read(unit, kSliceHeaderReadBytes));
        ASSERT_EQ(Got(reader), Expected(stream.Bytes, unit, kSliceHeaderReadBytes)) << "unit " << i << " again";
      }
    }
  }
}

TEST(UnitReader, AFileCutShortGivesWhatIsLeft) {
  const TStream stream = MakeStream({100, 5000, 300000});
  const TBytes cut(stream.Bytes.begin(), stream.Bytes.begin() + static_cast<int64_t>(stream.Units[2].Offset + 4 + 600));
  TReadOnlyFile file;
  ASSERT_TRUE(file.Open(test::WriteFixture("unit-reader-cut.264", cut)));
  TUnitReader reader(file);
  reader.Expect(stream.Units, {kSEIReadBytes, kSEIReadBytes, kSEIReadBytes});
  for (const TH264Map& unit : stream.Units) {
    ASSERT_TRUE(reader.Read(unit, kSEIReadBytes));
    EXPECT_EQ(Got(reader), Expected(cut, unit, kSEIReadBytes));
  }
  TH264Map beyond = stream.Units[2];
  beyond.Offset = static_cast<int64_t>(cut.size()) + 100;
  EXPECT_FALSE(reader.Read(beyond, kSEIReadBytes)) << "no byte of the unit is in the file";
}

// What is expected decides how many reads there are: small units share one,
// the first KiB of each large slice is read alone, and unexpected reads are
// one each.
TEST(UnitReader, ExpectedBytesShareReadsAndSkipTheTails) {
  struct TCase {
    const char* what;
    std::vector<int64_t> sizes;
    bool expect;
    int64_t reads;
  };
  const TCase cases[] = {
      {"2,000 small units", std::vector<int64_t>(2000, 300), true, 1},
      {"400 slices of 50 KB", std::vector<int64_t>(400, 50000), true, 400},
      {"2,000 small units, nothing expected", std::vector<int64_t>(2000, 300), false, 2000},
  };
  for (const TCase& c : cases) {
    const TStream stream = MakeStream(c.sizes);
    TReadOnlyFile file;
    ASSERT_TRUE(file.Open(test::WriteFixture("unit-reader-count.264", stream.Bytes)));
    TUnitReader reader(file);
    if (c.expect) reader.Expect(stream.Units, std::vector<int32_t>(stream.Units.size(), kSliceHeaderFirstReadBytes));
    for (const TH264Map& unit : stream.Units) ASSERT_TRUE(reader.Read(unit, kSliceHeaderFirstReadBytes)) << c.what;
    EXPECT_EQ(reader.Reads(), c.reads) << c.what;
  }
}

}  // namespace
}  // namespace velarin
