#include "document/format_probes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bit_writer.h"
#include "fixtures.h"
#include "io/read_only_file.h"

namespace velarin {
namespace {

using test::MakeNAL;
using V = std::vector<uint8_t>;

V Concat(std::initializer_list<V> parts) {
  V out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const V kSps = MakeNAL(0x67, {0x42, 0x00, 0x1E, 0xF4});  // constraint byte 0x00
const V kPps = MakeNAL(0x68, {0xCE, 0x38, 0x80});
const V kIdr = MakeNAL(0x65, {0x88, 0x84});

bool Pass2(const V& v) { return IsH264VideoESPass2(v.data(), static_cast<int64_t>(v.size())); }
bool Pass1(const V& v) { return IsH264VideoESPass1(v.data(), static_cast<int64_t>(v.size())); }

TEST(FormatProbes, ElementaryStreamPasses) {
  EXPECT_TRUE(Pass1(Concat({kSps, kPps, kIdr})));
  EXPECT_FALSE(Pass1(Concat({kSps, {0xAA, 0xBB, 0xCC}})));              // a single start code
  EXPECT_FALSE(Pass1(Concat({MakeNAL(0xE7, {0x42, 0, 0x1E}), kPps})));  // forbidden_zero_bit
  EXPECT_FALSE(Pass1(V{0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA}));           // no start code at all

  struct Case {
    const char* what;
    V bytes;
    bool expected;
  };
  const Case cases[] = {
      {"SPS then PPS", Concat({kSps, kPps, kIdr}), true},
      {"PPS then SPS", Concat({kPps, kSps}), true},
      {"garbage before the first start code", Concat({{0x12, 0x34, 0x56}, kSps, kPps}), true},
      {"three-byte start codes", Concat({MakeNAL(0x67, {0x42, 0x00, 0x1E}, 3), MakeNAL(0x68, {0xCE}, 3)}), true},
      {"no PPS", Concat({kSps, kIdr, kIdr}), false},
      {"SPS with nal_ref_idc 0", Concat({MakeNAL(0x07, {0x42, 0x00, 0x1E}), kPps}), false},
      {"IDR with nal_ref_idc 0", Concat({MakeNAL(0x05, {0x88}), kSps, kPps}), false},
      {"SEI with nal_ref_idc 1", Concat({MakeNAL(0x26, {0x05, 0x01}), kSps, kPps}), false},
      {"AUD with nal_ref_idc 3", Concat({MakeNAL(0x69, {0xF0}), kSps, kPps}), false},
      {"reserved constraint bits set", Concat({MakeNAL(0x67, {0x42, 0x01, 0x1E}), kPps}), false},
      {"reserved types are not checked", Concat({MakeNAL(0x70, {0x00}), MakeNAL(0x17, {0}), kSps, kPps}), true},
  };
  for (const auto& c : cases) EXPECT_EQ(Pass2(c.bytes), c.expected) << c.what;
}

// Bytes without a start code after Bytes, so the unit that follows begins at At.
V UpTo(V Bytes, int64_t At) {
  Bytes.resize(static_cast<size_t>(std::max<int64_t>(At, static_cast<int64_t>(Bytes.size()))), 0xFF);
  return Bytes;
}

V Prefix(const V& Bytes, int64_t Count) {
  return V(Bytes.begin(), Bytes.begin() + std::min<int64_t>(Count, static_cast<int64_t>(Bytes.size())));
}

// The file probe reads growing prefixes; its verdict must be that of the two
// passes over their full bounds (2 MiB and 13 MiB), also when the deciding
// unit, or its start code, sits at the end of one of the prefixes it reads.
TEST(FormatProbes, FileProbeAgreesWithThePassesOverTheirBounds) {
  constexpr int64_t kPass1Bytes = 2097152, kPass2Bytes = 0xD00000;
  struct Layout {
    const char* what;
    V (*make)(int64_t At);
  };
  const Layout layouts[] = {
      {"second start code at the boundary",
       [](int64_t At) {
         return Concat({UpTo(kSps, At), kPps});
       }},
      {"SPS and PPS at the boundary",
       [](int64_t At) {
         return Concat({UpTo(kIdr, At), kSps, kPps});
       }},
      {"PPS at the boundary",
       [](int64_t At) {
         return Concat({UpTo(Concat({kSps, kIdr}), At), kPps});
       }},
      {"SPS cut by the end of the file",
       [](int64_t At) {
         return Concat({UpTo(Concat({kIdr, kPps}), At), V{0, 0, 0, 1, 0x67, 0x42}});
       }},
  };
  int accepted = 0, refused = 0;
  for (const int64_t boundary : {int64_t{65536}, int64_t{524288}, kPass1Bytes, int64_t{4194304}, kPass2Bytes}) {
    for (const int64_t shift : {-9, -8, -7, -5, -4, -3, 0}) {
      for (const Layout& layout : layouts) {
        const V bytes = layout.make(boundary + shift);
        const bool expected = Pass1(Prefix(bytes, kPass1Bytes)) && Pass2(Prefix(bytes, kPass2Bytes));
        TReadOnlyFile file;
        ASSERT_TRUE(file.Open(test::WriteFixture("grow_probe.264", bytes)));
        EXPECT_EQ(IsH264VideoES(file), expected) << layout.what << " at " << boundary << " " << shift;
        ++(expected ? accepted : refused);
      }
    }
  }
  // The layouts reach both verdicts, on both sides of the bounds.
  EXPECT_GT(accepted, 20);
  EXPECT_GT(refused, 20);
}

TEST(FormatProbes, TransportStreamPacketLengths) {
  for (const int length : {188, 192, 204}) {
    V bytes(3072, 0x00);
    for (size_t at = 5; at < bytes.size(); at += length) bytes[at] = 0x47;
    TTSStreamType type{};
    ASSERT_TRUE(GetTSStreamTypeEx(bytes.data(), static_cast<int64_t>(bytes.size()), 10, type)) << length;
    EXPECT_EQ(type.SyncOffset, 5);
    EXPECT_EQ(type.PacketLength, length);
  }
  V shortRun(1000, 0);  // fewer than ten packets fit
  for (size_t at = 0; at < shortRun.size(); at += 188) shortRun[at] = 0x47;
  TTSStreamType type{};
  EXPECT_FALSE(GetTSStreamTypeEx(shortRun.data(), static_cast<int64_t>(shortRun.size()), 10, type));
}

TEST(FormatProbes, ProgramStreamPackHeader) {
  const V pack = {0, 0, 1, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
  V bytes = Concat({{0x11, 0x22}, pack});
  EXPECT_TRUE(IsPSBuffer(bytes.data(), static_cast<int64_t>(bytes.size())));
  V mpeg1 = pack;
  mpeg1[4] = 0x21;  // MPEG-1 pack headers start with 0010
  EXPECT_FALSE(IsPSBuffer(mpeg1.data(), static_cast<int64_t>(mpeg1.size())));
  V cut(pack.begin(), pack.end() - 1);
  EXPECT_FALSE(IsPSBuffer(cut.data(), static_cast<int64_t>(cut.size())));
}

TEST(FormatProbes, QuickTimeBoxWalk) {
  auto box = [](const char* type, uint32_t size) {
    V b = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    b.insert(b.end(), type, type + 4);
    b.resize(size < 8 ? 8 : size, 0);
    return b;
  };
  V large = {0, 0, 0, 1, 'f', 'r', 'e', 'e', 0, 0, 0, 0, 0, 0, 0, 24};
  large.resize(24, 0);
  const std::string withMoov = test::WriteFixture("moov.mp4", Concat({box("ftyp", 24), large, box("moov", 16)}));
  const std::string beyond = test::WriteFixture("beyond.mp4", Concat({box("ftyp", 24), box("free", 4000)}));
  const std::string zero = test::WriteFixture("zero.mp4", Concat({box("ftyp", 0)}));
  TReadOnlyFile file;
  ASSERT_TRUE(file.Open(withMoov));
  EXPECT_TRUE(IsQT(file));
  ASSERT_TRUE(file.Open(beyond));
  EXPECT_FALSE(IsQT(file));
  ASSERT_TRUE(file.Open(zero));
  EXPECT_FALSE(IsQT(file));
}

// Real containers written by ffmpeg from an x264 stream: each is recognised as
// its own kind, and the stream itself as H.264.
TEST(FormatProbes, ContainersMadeByFfmpeg) {
  const std::string es = test::X264Stream("probe.264", "--keyint 10", 12);
  if (es.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  EXPECT_EQ(ProbeFile(es), TProbeResult::H264);
  struct Case {
    const char* name;
    TProbeResult expected;
  };
  for (const Case c : {Case{"probe.mp4", TProbeResult::QuickTime}, Case{"probe.mov", TProbeResult::QuickTime},
                       Case{"probe.ts", TProbeResult::TransportStream}, Case{"probe.mpg", TProbeResult::ProgramStream},
                       Case{"probe.avi", TProbeResult::AVI}}) {
    const std::string path = test::Container(es, c.name);
    ASSERT_FALSE(path.empty()) << c.name;
    EXPECT_EQ(ProbeFile(path), c.expected) << c.name;
  }
  EXPECT_EQ(ProbeFile(es + ".missing"), TProbeResult::Missing);
  EXPECT_EQ(ProbeFile(test::StreamsDir().empty() ? "/" : test::StreamsDir()), TProbeResult::Unreadable);
}

TEST(FormatProbes, PublicStreams) {
  if (test::StreamsDir().empty()) GTEST_SKIP() << "VELARIN_STREAMS not available";
  for (const auto& file : test::StreamFiles("containers")) {
    const TProbeResult kind = ProbeFile(file);
    if (file.ends_with(".mp4")) {
      EXPECT_EQ(kind, TProbeResult::QuickTime) << file;
    } else if (file.ends_with(".ts")) {
      EXPECT_EQ(kind, TProbeResult::TransportStream) << file;
    } else if (file.ends_with(".mxf")) {
      EXPECT_EQ(kind, TProbeResult::Unknown) << file;
    }
  }
  // Conformance streams open directly; those whose first SPS or PPS is missing or damaged may not.
  int accepted = 0;
  const auto files = test::StreamFiles("avc");
  for (const auto& file : files) accepted += ProbeFile(file) == TProbeResult::H264;
  EXPECT_GT(accepted, static_cast<int>(files.size()) * 9 / 10);
}

}  // namespace
}  // namespace velarin
