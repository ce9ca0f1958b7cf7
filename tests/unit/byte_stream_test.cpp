#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitstream/emulation_prevention.h"
#include "bitstream/start_code.h"
#include "nal_split.h"

namespace velarin {
namespace {

std::vector<uint8_t> Unescape(std::vector<uint8_t> in) {
  std::vector<uint8_t> out(in.size());
  out.resize(RemoveEmulationPreventionBytes(in.data(), static_cast<int32_t>(in.size()), out.data()));
  return out;
}

TEST(EmulationPrevention, Cases) {
  using V = std::vector<uint8_t>;
  EXPECT_EQ(Unescape({0, 0, 3, 1}), (V{0, 0, 1}));
  EXPECT_EQ(Unescape({0xAA, 0, 0, 3}), (V{0xAA, 0, 0}));
  EXPECT_EQ(Unescape({0, 0, 3, 0, 0, 3}), (V{0, 0, 0, 0}));
  EXPECT_EQ(Unescape({0, 0, 3, 3}), (V{0, 0, 3}));
  EXPECT_EQ(Unescape({0, 0, 0, 3, 2}), (V{0, 0, 0, 2}));
  EXPECT_EQ(Unescape({0, 3, 0, 3}), (V{0, 3, 0, 3}));
  EXPECT_EQ(Unescape({3, 3, 0, 0}), (V{3, 3, 0, 0}));
  EXPECT_EQ(Unescape({0, 0, 3, 0, 3}), (V{0, 0, 0, 3}));
}

// The byte-by-byte rule of the reference split, to hold the fast versions to.
int32_t ReferenceNextStartCode(const std::vector<uint8_t>& d, bool& found) {
  const size_t end = test::UnitEnd(d.data(), d.size(), 0);
  found = end < d.size();
  return static_cast<int32_t>(end);
}

std::vector<uint8_t> Unescape_reference(const std::vector<uint8_t>& d) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < d.size();) {
    if (i + 2 < d.size() && d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 3) {
      out.push_back(0), out.push_back(0), i += 3;
    } else {
      out.push_back(d[i++]);
    }
  }
  return out;
}

TEST(StartCode, ExamplesOfTheRule) {
  const std::vector<uint8_t> two_units = {0, 0, 1, 0x65, 0xAA, 0, 0, 1, 0x41};
  auto r = FindNextStartCode(two_units.data(), 9);
  EXPECT_EQ(r.Length, 5);
  EXPECT_TRUE(r.Found);
  const std::vector<uint8_t> one_unit = {0, 0, 1, 0x65, 0xAA, 0xBB};
  r = FindNextStartCode(one_unit.data(), 6);
  EXPECT_EQ(r.Length, 6);
  EXPECT_FALSE(r.Found);
  const std::vector<uint8_t> four = {0, 0, 0, 1, 0x67, 0xAA, 0, 0, 0, 1, 0x68};
  EXPECT_EQ(FindNextStartCode(four.data(), 11).Length, 6);
  const std::vector<uint8_t> five = {0, 0, 1, 0x67, 0xAA, 0, 0, 0, 0, 1, 0x68};
  EXPECT_EQ(FindNextStartCode(five.data(), 11).Length, 6);  // keeps one trailing zero
  EXPECT_FALSE(FindNextStartCode(five.data(), 2).Found);
  EXPECT_EQ(FindNextStartCode(five.data(), 2).Length, 2);
}

// Random buffers rich in 00, 01 and 03 bytes: the memchr scans give exactly
// the byte-by-byte answers at every length.
TEST(StartCode, FastScansEqualTheByteRule) {
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFF; };
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> d(3 + next() % 40);
    for (auto& b : d) {
      const uint32_t r = next() % 8;
      b = r < 4 ? 0 : r == 4 ? 1 : r == 5 ? 3 : static_cast<uint8_t>(next());
    }
    for (size_t len = 0; len <= d.size(); ++len) {
      std::vector<uint8_t> part(d.begin(), d.begin() + len);
      bool found = false;
      const int32_t expected = ReferenceNextStartCode(part, found);
      const auto got = FindNextStartCode(part.data(), static_cast<int32_t>(len));
      ASSERT_EQ(got.Found, found && len >= 3);
      ASSERT_EQ(got.Length, static_cast<int32_t>(found ? expected : len));
      ASSERT_EQ(Unescape(part), Unescape_reference(part));
    }
  }
}

// Buffers long enough for the 64-byte blocks, with zeros from rare to dense:
// the first zero pair (or a zero at the end) from every start, as the plain
// rule finds it.
TEST(StartCode, ZeroPairSearchEqualsTheByteRule) {
  uint32_t seed = 4242;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFFFF; };
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> d(next() % 300);
    const uint32_t zeroIn = 2 + next() % 200;  // one byte in zeroIn is zero
    for (auto& b : d) b = next() % zeroIn == 0 ? 0 : static_cast<uint8_t>(1 + next() % 255);
    const int64_t n = static_cast<int64_t>(d.size());
    for (int64_t from = 0; from <= n; ++from) {
      int64_t expected = from;
      while (expected < n && !(d[expected] == 0 && (expected + 1 == n || d[expected + 1] == 0))) ++expected;
      ASSERT_EQ(FindZeroPair(d.data(), n, from), expected) << "round " << round << ", from " << from;
    }
  }
}

// Each block scan the processor can run, and the byte rule alone, over
// buffers long enough for several 64-byte blocks with zeros from rare to
// dense: from every start, the first start code and the first zero pair.
TEST(StartCode, EveryBlockScanEqualsTheByteRule) {
  std::vector<const TBlockScans*> scans = {nullptr};
#if defined(__x86_64__)
  const std::vector<TBlockScans> available = BlockScans();
  for (const TBlockScans& scan : available) scans.push_back(&scan);
#endif
  uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFFFF; };
  for (int round = 0; round < 150; ++round) {
    std::vector<uint8_t> d(next() % 400);
    const uint32_t zeroIn = 1 + next() % 60;  // one byte in zeroIn is zero, the rest 01, 03 or any
    for (auto& b : d) {
      const uint32_t r = next();
      b = r % zeroIn == 0 ? 0 : r % 5 == 0 ? 1 : r % 7 == 0 ? 3 : static_cast<uint8_t>(1 + r % 255);
    }
    const auto n = static_cast<int64_t>(d.size());
    for (int64_t from = 0; from <= n; ++from) {
      int64_t code = from;
      while (code + 2 < n && !(d[code] == 0 && d[code + 1] == 0 &&
                               (d[code + 2] == 1 || (d[code + 2] == 0 && code + 3 < n && d[code + 3] == 1))))
        ++code;
      if (code + 2 >= n) code = -1;
      int64_t pair = from;
      while (pair < n && !(d[pair] == 0 && (pair + 1 == n || d[pair + 1] == 0))) ++pair;
      for (const TBlockScans* scan : scans) {
        SCOPED_TRACE(std::string(scan != nullptr ? scan->Name : "bytes") + ", round " + std::to_string(round) +
                     ", from " + std::to_string(from));
        ASSERT_EQ(FindStartCode(scan, d.data(), n, from), code);
        ASSERT_EQ(FindZeroPair(scan, d.data(), n, from), pair);
      }
    }
  }
}

TEST(StartCode, LengthAtPosition) {
  const uint8_t four[] = {0, 0, 0, 1};
  const uint8_t three[] = {0, 0, 1, 0x67};
  EXPECT_EQ(StartCodeLength(four, 4), 4);
  EXPECT_EQ(StartCodeLength(four, 3), 0);
  EXPECT_EQ(StartCodeLength(three, 4), 3);
  EXPECT_EQ(StartCodeLength(three, 3), 3);
  EXPECT_EQ(StartCodeLength(four + 1, 3), 3);
}

}  // namespace
}  // namespace velarin
