// The conformance checker on streams damaged at test time: each takes a clean
// x264 stream and adds one defect of one check class, and must get errors of
// that class only, the first at the damaged unit. Hostile input (noise, cut
// streams, empty files) must end in findings, never in a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "bit_writer.h"
#include "checker_test_support.h"
#include "fixtures.h"
#include "nal_split.h"

namespace velarin {
namespace {

using TBytes = std::vector<uint8_t>;

struct TUnitSpan {
  size_t Offset;  // first byte of the start code
  size_t Header;  // the header byte
  size_t End;
};

std::vector<TUnitSpan> SplitUnits(const TBytes& Bytes) {
  std::vector<TUnitSpan> units;
  for (const test::TNALSpan& unit : test::SplitNALUnits(Bytes)) units.push_back({unit.Offset, unit.Header(), unit.End});
  return units;
}

int TypeOf(const TBytes& Bytes, const TUnitSpan& Unit) { return Bytes[Unit.Header] & 0x1F; }

// The index of the Nth unit (from 0) of type Type.
size_t NthUnit(const TBytes& Bytes, const std::vector<TUnitSpan>& Units, int Type, int N) {
  for (size_t i = 0; i < Units.size(); ++i)
    if (TypeOf(Bytes, Units[i]) == Type && N-- == 0) return i;
  ADD_FAILURE() << "no unit " << N << " of type " << Type;
  return 0;
}

void Insert(TBytes& Bytes, size_t At, const TBytes& What) {
  Bytes.insert(Bytes.begin() + At, What.begin(), What.end());
}
void Erase(TBytes& Bytes, size_t From, size_t To) { Bytes.erase(Bytes.begin() + From, Bytes.begin() + To); }

// A defect: changes the bytes and answers the offset of the unit that must get the first error.
using TDefect = std::function<size_t(TBytes& Bytes, const std::vector<TUnitSpan>& Units)>;

struct TDamageCase {
  const char* Name;
  bool Hrd;  // on the stream with HRD parameters and timing SEI
  TDefect Damage;
  TCheckGroup Group;
  const char* Clause;
};

const TDamageCase kCases[] = {
    {"a slice cut to half its length", false,
     [](TBytes& b, const auto& u) {
       const TUnitSpan& slice = u[NthUnit(b, u, 1, 4)];
       Erase(b, (slice.Header + slice.End) / 2, slice.End);
       return slice.Offset;
     },
     TCheckGroup::SliceData, nullptr},
    {"bytes of a slice's data overwritten", false,
     [](TBytes& b, const auto& u) {
       const TUnitSpan& slice = u[NthUnit(b, u, 1, 5)];
       // Values that make no start code or emulation prevention byte.
       for (size_t i = (slice.Header + slice.End) / 2; i < (slice.Header + slice.End) / 2 + 24; ++i)
         b[i] = static_cast<uint8_t>(0x41 + i % 90);
       return slice.Offset;
     },
     TCheckGroup::SliceData, nullptr},
    {"forbidden_zero_bit", false,
     [](TBytes& b, const auto& u) {
       const TUnitSpan& slice = u[NthUnit(b, u, 1, 2)];
       b[slice.Header] |= 0x80;
       return slice.Offset;
     },
     TCheckGroup::Nal, "7.4.1"},
    {"0x000002 inside a slice", false,
     [](TBytes& b, const auto& u) {
       const TUnitSpan& slice = u[NthUnit(b, u, 1, 3)];
       size_t at = slice.Header + 20;
       while (b[at - 1] == 0) ++at;
       b[at] = 0, b[at + 1] = 0, b[at + 2] = 2;
       return slice.Offset;
     },
     TCheckGroup::Nal, "7.4.1"},
    {"nal_ref_idc of an access unit delimiter", false,
     [](TBytes& b, const auto& u) {
       const TUnitSpan& aud = u[NthUnit(b, u, 9, 4)];
       b[aud.Header] |= 0x20;
       return aud.Offset;
     },
     TCheckGroup::Nal, "7.4.1"},
    {"PPS missing", false,
     [](TBytes& b, const auto& u) {
       const TUnitSpan& pps = u[NthUnit(b, u, 8, 0)];
       const size_t removed = pps.End - pps.Offset;
       const size_t slice = u[NthUnit(b, u, 5, 0)].Offset;
       Erase(b, pps.Offset, pps.End);
       return slice - removed;
     },
     TCheckGroup::ParameterSets, "7.4.1.2.1"},
    {"SPS changed before a non-IDR picture", false,
     [](TBytes& b, const auto& u) {
       const TUnitSpan& sps = u[NthUnit(b, u, 7, 0)];
       TBytes copy(b.begin() + sps.Offset, b.begin() + sps.End);
       copy[sps.Header - sps.Offset + 3] = 31;               // level_idc 3.1: still a valid SPS
       const size_t at = u[NthUnit(b, u, 9, 4) + 1].Offset;  // after the access unit delimiter
       Insert(b, at, copy);
       return at;
     },
     TCheckGroup::ParameterSets, "7.4.1.2.1"},
    {"level_idc 1 for a 320x240 stream", false,
     [](TBytes& b, const auto& u) {
       const TUnitSpan& sps = u[NthUnit(b, u, 7, 0)];
       b[sps.Header + 3] = 10;
       return sps.Offset;
     },
     TCheckGroup::Level, nullptr},
    {"a reference picture lost", false,
     [](TBytes& b, const auto& u) {
       const size_t first = NthUnit(b, u, 9, 5);
       const size_t next = NthUnit(b, u, 9, 6);
       const size_t removed = u[next].Offset - u[first].Offset;
       const size_t slice = u[next + 1].Offset;
       Erase(b, u[first].Offset, u[next].Offset);
       return slice - removed;
     },
     TCheckGroup::Slice, "7.4.3"},
    {"access unit delimiter between two slices of a picture", false,
     [](TBytes& b, const auto& u) {
       const size_t second = NthUnit(b, u, 1, 5);
       Insert(b, u[second].Offset, {0, 0, 0, 1, 0x09, 0x30});
       return u[second].Offset;
     },
     TCheckGroup::AccessUnitOrder, "7.4.1.2.3"},
    {"end of stream in the middle", false,
     [](TBytes& b, const auto& u) {
       const size_t at = u[NthUnit(b, u, 9, 8)].Offset;
       Insert(b, at, {0, 0, 0, 1, 0x0B});
       return at + 5;
     },
     TCheckGroup::AccessUnitOrder, "7.4.2.6"},
    {"SEI payload cut short", false,
     [](TBytes& b, const auto& u) {
       const TUnitSpan& sei = u[NthUnit(b, u, 6, 0)];
       Erase(b, sei.End - 41, sei.End - 1);  // keeps rbsp_trailing_bits
       return sei.Offset;
     },
     TCheckGroup::Sei, "7.4.2.3.1"},
    {"SEI with nal_ref_idc 3", false,
     [](TBytes& b, const auto& u) {
       const TUnitSpan& sei = u[NthUnit(b, u, 6, 0)];
       b[sei.Header] |= 0x60;
       return sei.Offset;
     },
     TCheckGroup::Sei, "7.4.1"},
    {"filler data overruns the CPB", true,
     [](TBytes& b, const auto& u) {
       const size_t next = NthUnit(b, u, 9, 3);
       TBytes filler = {0, 0, 0, 1, 0x0C};
       filler.insert(filler.end(), 400000, 0xFF);
       filler.push_back(0x80);
       Insert(b, u[next].Offset, filler);
       return size_t{0};  // the picture the model fails on depends on the schedule
     },
     TCheckGroup::Hrd, "C.3"},
};

std::string CleanStream(bool Hrd) {
  return Hrd ? test::X264Stream("checker-hrd.264",
                                "--bframes 0 --aud --keyint 15 --nal-hrd vbr --bitrate 300 --vbv-maxrate 400 "
                                "--vbv-bufsize 600",
                                30)
             : test::X264Stream("checker-clean.264", "--bframes 0 --aud --keyint 15 --slices 2", 30);
}

TEST(CheckerDamage, CleanStreamsHaveNoFindingsButInfos) {
  for (bool hrd : {false, true}) {
    const std::string file = CleanStream(hrd);
    if (file.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
    const test::TCollectedFindings findings = test::CheckFile(file);
    EXPECT_EQ(findings.Text(TCheckType::Error), "") << file;
    EXPECT_EQ(findings.TextButX264Flush(TCheckType::Warning), "") << file;
  }
}

TEST(CheckerDamage, EachDefectGetsItsClassAtItsUnitAndNothingElse) {
  for (const TDamageCase& c : kCases) {
    const std::string clean = CleanStream(c.Hrd);
    if (clean.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
    TBytes bytes = test::ReadWholeFile(clean);
    const size_t offset = c.Damage(bytes, SplitUnits(bytes));
    const std::string file = test::WriteFixture(std::string("damaged-") + std::to_string(&c - kCases) + ".264", bytes);
    const test::TCollectedFindings findings = test::CheckFile(file);
    const std::vector<TCheckMessage> errors = findings.OfType(TCheckType::Error);
    ASSERT_FALSE(errors.empty()) << c.Name;
    for (const TCheckMessage& e : errors) {
      // Damage inside a slice also stops its data where they are read.
      if (e.Group == TCheckGroup::SliceData && c.Group != TCheckGroup::SliceData && offset != 0 &&
          e.Offset == static_cast<int64_t>(offset))
        continue;
      EXPECT_EQ(e.Group, c.Group) << c.Name << ": " << FormatCheckMessage(e);
      if (c.Clause != nullptr) {
        EXPECT_EQ(e.Clause, c.Clause) << c.Name << ": " << FormatCheckMessage(e);
      }
    }
    if (offset != 0) {
      EXPECT_EQ(errors.front().Offset, static_cast<int64_t>(offset)) << c.Name;
    }
    EXPECT_EQ(findings.TextButX264Flush(TCheckType::Warning), "") << c.Name;
  }
}

TEST(CheckerDamage, LevelDefectNamesTheFrameSizeLimit) {
  const std::string clean = CleanStream(false);
  if (clean.empty()) GTEST_SKIP() << "x264 or ffmpeg is missing";
  TBytes bytes = test::ReadWholeFile(clean);
  const auto units = SplitUnits(bytes);
  bytes[units[NthUnit(bytes, units, 7, 0)].Header + 3] = 10;
  const test::TCollectedFindings findings = test::CheckFile(test::WriteFixture("damaged-level.264", bytes));
  EXPECT_NE(findings.Text(TCheckType::Error).find("exceeds MaxFS 99"), std::string::npos)
      << findings.Text(TCheckType::Error);
}

TEST(CheckerDamage, HostileInputEndsInFindings) {
  std::mt19937 random(13);
  const std::string clean = CleanStream(false);
  // Name, bytes, and whether an error is certain.
  struct TInput {
    std::string Name;
    TBytes Bytes;
    bool Error;
  };
  std::vector<TInput> inputs = {
      {"empty", {}, true},
      {"start codes only", TBytes(300, 0), true},
      {"one start code", {0, 0, 1}, true},
  };
  for (size_t i = 2; i < 300; i += 3) inputs[1].Bytes[i] = 1;
  TBytes noise(1 << 16);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random());
  inputs.push_back({"noise", noise, false});
  if (!clean.empty()) {
    const TBytes bytes = test::ReadWholeFile(clean);
    inputs.push_back({"cut", TBytes(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)), false});
    TBytes flipped = bytes;
    for (int i = 0; i < 200; ++i) flipped[random() % flipped.size()] ^= static_cast<uint8_t>(1 << (random() % 8));
    inputs.push_back({"flipped bits", flipped, false});
  }
  for (const TInput& input : inputs) {
    const std::string file =
        test::WriteFixture("hostile-" + std::to_string(&input - inputs.data()) + ".264", input.Bytes);
    const test::TCollectedFindings findings = test::CheckFile(file);
    EXPECT_FALSE(findings.Messages.empty()) << input.Name;
    if (input.Error) {
      EXPECT_FALSE(findings.OfType(TCheckType::Error).empty()) << input.Name;
    }
  }
  // A path that is no stream at all.
  test::TCollectedFindings findings;
  TStreamChecker checker("/nonexistent/stream.264", kAllCheckGroups, findings);
  std::atomic<bool> stop{false};
  EXPECT_FALSE(checker.Run(stop));
  EXPECT_FALSE(checker.Failure().empty());
  EXPECT_EQ(checker.Progress(), 100);
}

// Truncates the checked file at the checker's first finding, which it makes
// at the first SPS, while the reader is at most two 20 MiB chunks ahead.
struct TShrinkingFindings : test::TCollectedFindings {
  std::string Path;
  uint64_t CutTo = 0;
  void OnMessage(const TCheckMessage& Message) override {
    if (Messages.empty()) std::filesystem::resize_file(Path, CutTo);
    TCollectedFindings::OnMessage(Message);
  }
};

// A file that shrinks while it is checked is a failed check that says so,
// with no summary of a stream that is no longer there.
TEST(CheckerDamage, AFileThatShrinksWhileCheckedIsAFailure) {
  const std::string clean = test::X264Stream("checker-shrink.264", "--keyint 10", 10);
  if (clean.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const TBytes copy = test::ReadWholeFile(clean);
  TBytes bytes;
  while (bytes.size() < (size_t{64} << 20)) bytes.insert(bytes.end(), copy.begin(), copy.end());
  TShrinkingFindings findings;
  findings.Path = test::WriteFixture("checker-shrinking.264", bytes);
  findings.CutTo = uint64_t{1} << 20;
  TStreamChecker checker(findings.Path, kAllCheckGroups, findings);
  std::atomic<bool> stop{false};
  EXPECT_FALSE(checker.Run(stop));
  const std::string failure = checker.Failure();
  EXPECT_NE(failure.find("it shrank from " + std::to_string(bytes.size()) + " to "), std::string::npos) << failure;
  for (const TCheckMessage& m : findings.Messages)
    EXPECT_EQ(FormatCheckMessage(m).find(std::to_string(bytes.size()) + " bytes"), std::string::npos)
        << FormatCheckMessage(m);
  EXPECT_EQ(checker.Progress(), 100);
}

// An SPS of 2^31 - 1 by 2^32 - 2 macroblocks and a slice of it: the sizes are
// reported, and no product of them overflows.
TEST(CheckerDamage, HugePictureSizesAreReportedWithoutOverflow) {
  test::TBitWriter sps;
  sps.u(8, 66).u(8, 0).u(8, 30).ue(0).ue(0).ue(2).ue(1).flag(false);
  sps.ue(0x7FFFFFFE).ue(0x7FFFFFFE).flag(false).flag(false).flag(true).flag(false).flag(false).trailing();
  test::TBitWriter pps;
  pps.ue(0).ue(0).flag(false).flag(false).ue(0).ue(0).ue(0).flag(false).u(2, 0).se(0).se(0).se(0);
  pps.flag(true).flag(false).flag(false).trailing();
  test::TBitWriter slice;
  slice.ue(0x7FFFFFFE).ue(7).ue(0).u(4, 0).flag(false).ue(0).flag(false).flag(false).se(0).ue(1);
  slice.u(8, 0xA5).trailing();
  TBytes bytes = test::MakeNAL(0x67, sps.data());
  for (const TBytes& unit : {test::MakeNAL(0x68, pps.data()), test::MakeNAL(0x65, slice.data())})
    bytes.insert(bytes.end(), unit.begin(), unit.end());
  const test::TCollectedFindings findings = test::CheckFile(test::WriteFixture("huge-sizes.264", bytes));
  const std::string errors = findings.Text(TCheckType::Error);
  EXPECT_NE(errors.find("exceeds MaxFS"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Level 3.0: a frame of 16777216x16777216 macroblocks exceeds Sqrt(8 * MaxFS)"),
            std::string::npos)
      << errors;
}

}  // namespace
}  // namespace velarin
