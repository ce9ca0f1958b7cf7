// Files that change while they are indexed: a file that shrinks ends the walk
// where its data ends (no spin, the shrink is reported, nothing beyond the
// data is mapped); a file that grows is indexed as it was when opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/velarin_document.h"
#include "h264_mapper_test_util.h"
#include "index/window_scanner.h"
#include "io/read_only_file.h"

namespace velarin::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Units of assorted sizes, none with a start code inside.
Bytes VariedStream(size_t Size) {
  Bytes s;
  uint32_t seed = 7;
  while (s.size() < Size) {
    seed = seed * 1664525u + 1013904223u;
    const size_t payload = 1 + (seed >> 8) % 3000;
    s.insert(s.end(), {0, 0, 0, 1, static_cast<uint8_t>(seed & 1 ? 0x41 : 0x06)});
    s.insert(s.end(), payload, static_cast<uint8_t>(0x80 | (seed >> 20)));
  }
  return s;
}

Bytes Prefix(const Bytes& s, int64_t n) { return Bytes(s.begin(), s.begin() + n); }

// Truncates the file once the walk hands over the first unit past a mark, and
// collects every unit.
class TShrinkingSink : public TUnitSink {
 public:
  TShrinkingSink(const std::string& Path, int64_t Mark, int64_t CutTo) : FPath(Path), FMark(Mark), FCutTo(CutTo) {}
  bool OnUnit(const TH264Map& Unit, uint8_t /*Header*/, const uint8_t* /*Whole*/) override {
    if (!FCut && Unit.Offset > FMark) {
      fs::resize_file(FPath, static_cast<std::uintmax_t>(FCutTo));
      FCut = true;
    }
    Units.push_back(Unit);
    return true;
  }
  std::vector<TH264Map> Units;

 private:
  std::string FPath;
  int64_t FMark, FCutTo;
  bool FCut = false;
};

// The read-ahead is at most two chunks beyond the unit the walk hands over,
// so a cut well past that is met by a read, in either mode, at any cut point.
TEST(H264MapperChange, ShrinkEndsTheWalkWhereTheDataEnds) {
  const Bytes stream = VariedStream(4 << 20);
  const int32_t window = 64 << 10;
  for (TReadAhead mode : {TReadAhead::Off, TReadAhead::Thread}) {
    for (int64_t cut : {int64_t{1} << 20, (int64_t{3} << 19) + 12345, (int64_t{1} << 20) + 2 * window + 1}) {
      SCOPED_TRACE("read-ahead " + std::to_string(mode == TReadAhead::Thread) + ", cut at " + std::to_string(cut));
      TTempFile file(stream);
      TReadOnlyFile reader(file.path());
      std::atomic<bool> stop{false};
      TWindowScanner scanner(reader, window, stop, mode);
      TShrinkingSink sink(file.path(), 256 << 10, cut);
      ASSERT_EQ(scanner.WalkForward(0, static_cast<int64_t>(stream.size()), sink), TScanResult::Completed);
      EXPECT_EQ(scanner.ShortEnd(), cut);
      ExpectSameUnits(sink.Units, PlainSplit(Prefix(stream, cut)), "units of what is left");
    }
  }
}

// The same through the indexer and the document, cut while the indexer runs:
// it finishes, maps only what it read, and the document then covers what is left.
TEST(H264MapperChange, ShrinkWhileTheIndexerRuns) {
  const Bytes stream = VariedStream(80 << 20);
  TTempFile file(stream);
  TVelarinDocument document;
  ASSERT_TRUE(document.LoadFile(file.path(), true));
  TH264MapperThread& mapper = *document.Mapper();
  const int64_t cut = 3 << 20;
  fs::resize_file(file.path(), static_cast<std::uintmax_t>(cut));
  ASSERT_TRUE(WaitFinished(mapper));
  // Bytes read before the cut were the file's then; two 20 MiB chunks at most.
  const int64_t left = mapper.ShrunkTo();
  ASSERT_GE(left, cut);
  ASSERT_LT(left, static_cast<int64_t>(stream.size()));
  ExpectSameUnits(MapOf(mapper), PlainSplit(Prefix(stream, left)), "map of what was read");
  EXPECT_EQ(document.FileSize(), static_cast<int64_t>(stream.size()));
  EXPECT_TRUE(document.NoteShrink());
  EXPECT_EQ(document.FileSize(), cut) << "the document covers what is left";
  EXPECT_FALSE(document.NoteShrink()) << "the shrink is noted once";
  document.RefreshPosition(0, 8);
  EXPECT_EQ(document.Page().Count, 8);
}

// A cut made after the indexer finished (while a command still reads the
// units it mapped) is noted all the same, and what is left is the size now.
TEST(H264MapperChange, ShrinkAfterTheIndexerFinished) {
  const Bytes stream = VariedStream(6 << 20);
  TTempFile file(stream);
  TVelarinDocument document;
  ASSERT_TRUE(document.LoadFile(file.path(), true));
  ASSERT_TRUE(WaitFinished(*document.Mapper()));
  EXPECT_FALSE(document.NoteShrink());
  const int64_t cut = (1 << 20) + 777;
  fs::resize_file(file.path(), static_cast<std::uintmax_t>(cut));
  EXPECT_TRUE(document.NoteShrink());
  EXPECT_EQ(document.FileSize(), cut);
  EXPECT_FALSE(document.NoteShrink()) << "the shrink is noted once";
}

// Bytes appended while the indexer runs are not indexed: the unit that
// straddles the size at open ends at that size, and no shrink is reported.
TEST(H264MapperChange, GrowthAfterOpenIsNotIndexed) {
  const Bytes stream = VariedStream(6 << 20);
  TTempFile file(stream);
  TVelarinDocument document;
  ASSERT_TRUE(document.LoadFile(file.path(), true));
  {
    // The last unit goes on, then a new unit begins.
    std::ofstream out(file.path(), std::ios::binary | std::ios::app);
    const Bytes more = {0x80, 0x81, 0x82, 0, 0, 1, 0x41, 0x9A, 0x55, 0x55};
    for (int i = 0; i < 100000; ++i) out.write(reinterpret_cast<const char*>(more.data()), 10);
  }
  TH264MapperThread& mapper = *document.Mapper();
  ASSERT_TRUE(WaitFinished(mapper));
  EXPECT_EQ(mapper.ShrunkTo(), -1);
  EXPECT_FALSE(document.NoteShrink());
  EXPECT_EQ(document.FileSize(), static_cast<int64_t>(stream.size()));
  const auto want = PlainSplit(stream);
  ExpectSameUnits(MapOf(mapper), want, "map of the file as opened");
  // The page near the end lists the same last unit, not the bytes after it.
  document.RefreshPosition(want.back().Offset, 4);
  ASSERT_EQ(document.Page().Count, 1);
  EXPECT_EQ(document.Page().Packs[0].Length, want.back().NALUnitSize);
}

}  // namespace
}  // namespace velarin::test
