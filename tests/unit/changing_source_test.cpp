// The remove job on a source that changes under it: bytes appended meanwhile
// are not read (the copy is the stream as it was when the job started), a
// source that shrinks stops the job with an error, and dropped parameter sets
// that differ from the kept one are counted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "bit_writer.h"
#include "fixtures.h"
#include "io/output_file.h"
#include "tools/stream_copy.h"

namespace velarin {
namespace {

using TBytes = std::vector<uint8_t>;

// Units with random payloads (escaped, so no start code inside) of 20-60 kB,
// an SEI before every slice: several remove reads long.
TBytes RandomStream(int Units, uint32_t Seed) {
  std::mt19937 random(Seed);
  TBytes out;
  for (int i = 0; i < Units; ++i) {
    TBytes payload(20000 + random() % 40000);
    for (auto& b : payload) b = static_cast<uint8_t>(random());
    payload.back() = 0x80;
    const TBytes unit = test::MakeNAL(i % 2 == 0 ? 0x06 : 0x41, payload, i % 3 == 0 ? 3 : 4);
    out.insert(out.end(), unit.begin(), unit.end());
  }
  return out;
}

// A sink that runs a side effect on the source once, at its first write.
class TChangingSink : public TByteSink {
 public:
  explicit TChangingSink(std::function<void()> Change) : FChange(std::move(Change)) {}
  bool Write(const uint8_t* Data, int64_t Count) override {
    if (FChange) std::exchange(FChange, nullptr)();
    Bytes.insert(Bytes.end(), Data, Data + Count);
    return true;
  }
  TBytes Bytes;

 private:
  std::function<void()> FChange;
};

TBytes RemoveSei(const std::string& Path, TCopyResult Expected, std::function<void()> Change = nullptr) {
  TChangingSink sink(std::move(Change));
  EXPECT_EQ(RemoveNALTypeFromFile(Path, sink, 6, 0, nullptr), Expected);
  return sink.Bytes;
}

TEST(RemoveOnAChangingSource, GrowthIsNotReadAndTheCopyIsThatOfTheStartSize) {
  const TBytes original = RandomStream(80, 7);
  ASSERT_GT(original.size(), 6 * 512000u);
  const std::string reference = test::WriteFixture("changing-reference.264", original);
  const TBytes expected = RemoveSei(reference, TCopyResult::Done);

  const std::string growing = test::WriteFixture("changing-growing.264", original);
  const TBytes more = RandomStream(40, 8);
  const TBytes got = RemoveSei(growing, TCopyResult::Done, [&] {
    FILE* file = std::fopen(growing.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fwrite(more.data(), 1, more.size(), file);
    std::fclose(file);
  });
  EXPECT_EQ(std::filesystem::file_size(growing), original.size() + more.size());
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "the copy of a growing source differs from the copy of its start";
}

TEST(RemoveOnAChangingSource, ShrinkingStopsTheJobWithAnError) {
  const TBytes original = RandomStream(80, 9);
  const std::string path = test::WriteFixture("changing-shrinking.264", original);
  RemoveSei(path, TCopyResult::SourceShrank, [&] { ASSERT_EQ(::truncate(path.c_str(), 1000000), 0); });
}

TEST(RemoveOnAChangingSource, RangeCopyOfAShrunkSourceIsAnError) {
  const TBytes original = RandomStream(4, 10);
  const std::string path = test::WriteFixture("changing-range.264", original);
  TReadOnlyFile file;
  ASSERT_TRUE(file.Open(path));
  ASSERT_EQ(::truncate(path.c_str(), 100), 0);
  TChangingSink sink(nullptr);
  EXPECT_EQ(CopyFileRange(file, 50, 1000, sink), TCopyResult::SourceShrank);
}

TEST(RemoveParameterSets, CountsDroppedSetsThatDifferFromTheKeptOne) {
  const TBytes sps = test::MakeNAL(0x67, {0x42, 0x00, 0x1E, 0xF4, 0x80});
  const TBytes same4 = test::MakeNAL(0x67, {0x42, 0x00, 0x1E, 0xF4, 0x80}, 3);  // other start code, same content
  TBytes sameTrailingZero = sps;
  sameTrailingZero.push_back(0x00);  // trailing_zero_8bits
  const TBytes other = test::MakeNAL(0x67, {0x4D, 0x00, 0x28, 0xF4, 0x80});
  const TBytes slice = test::MakeNAL(0x65, {0x88, 0x84, 0x21, 0x80});
  struct TCase {
    const char* What;
    std::vector<TBytes> Units;
    int64_t Dropped, Differing;
  };
  const TCase cases[] = {
      {"repeats of the same set", {sps, slice, same4, slice, sameTrailingZero, slice}, 2, 0},
      {"one different set", {sps, slice, sps, slice, other, slice}, 2, 1},
      {"only one set", {sps, slice, slice}, 0, 0},
  };
  for (const TCase& c : cases) {
    TBytes stream;
    for (const TBytes& unit : c.Units) stream.insert(stream.end(), unit.begin(), unit.end());
    const std::string path = test::WriteFixture("sets.264", stream);
    TChangingSink sink(nullptr);
    TRemoveSummary summary;
    ASSERT_EQ(RemoveNALTypeFromFile(path, sink, 7, 1, nullptr, &summary), TCopyResult::Done) << c.What;
    EXPECT_EQ(summary.Dropped, c.Dropped) << c.What;
    EXPECT_EQ(summary.DroppedDiffering, c.Differing) << c.What;
    EXPECT_EQ(summary.SourceBytes, static_cast<int64_t>(stream.size())) << c.What;
  }
}

TEST(OutputFileName, ATargetAtTheNameLimitGetsItsTemporaryFile) {
  const std::filesystem::path folder = std::filesystem::path(test::WriteFixture("name-limit.probe", {})).parent_path();
  const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  ASSERT_GT(max, 30);
  std::string accents;
  for (int i = 0; i < 20; ++i) accents += "\xC3\xA9";  // "é", two bytes each
  for (const std::string& name : {std::string(static_cast<size_t>(max) - 4, 'n') + ".264",
                                  // a multi-byte character across the cut is not split
                                  std::string(static_cast<size_t>(max) - 44, 'n') + accents + ".264"}) {
    const std::string target = (folder / name).string();
    std::filesystem::remove(target);
    TOutputFile out;
    ASSERT_TRUE(out.Create(target)) << std::strerror(errno);
    const std::string temporary = std::filesystem::path(out.TemporaryName()).filename().string();
    EXPECT_LE(temporary.size(), static_cast<size_t>(max));
    EXPECT_EQ(std::count(temporary.begin(), temporary.end(), '\xC3'),
              std::count(temporary.begin(), temporary.end(), '\xA9'));
    const uint8_t byte = 1;
    ASSERT_TRUE(out.Write(&byte, 1));
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(std::filesystem::file_size(target), 1u);
    std::filesystem::remove(target);
  }
}

}  // namespace
}  // namespace velarin
