// The checker's scan of a unit's bytes for the patterns emulation prevention
// forbids, fed in pieces as a walk reads them: the same findings as the rule
// applied to the whole unit at once, wherever the pieces are cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "checker/nal_checks.h"

namespace velarin {
namespace {

struct TFindings {
  int64_t First = -1;
  uint32_t Pattern = 0;
  int64_t Count = 0;
  int64_t EndOfData = -1;
};

// 00 00 00, 00 00 01 and 00 00 02 followed by more data, and 00 00 03
// followed by a byte above 3, each counted at its first zero.
TFindings ByTheRule(const std::vector<uint8_t>& d) {
  TFindings f;
  const int64_t n = static_cast<int64_t>(d.size());
  const auto fault = [&](int64_t At, uint32_t Pattern) {
    if (f.Count++ == 0) f.First = At, f.Pattern = Pattern;
  };
  for (int64_t i = 0; i < n; ++i) {
    if (d[i] != 0) f.EndOfData = i + 1;
    if (d[i] != 0 || i + 1 >= n || d[i + 1] != 0) continue;
    int64_t run = 2;
    while (i + run < n && d[i + run] == 0) ++run;
    if (i + run < n) {
      const uint8_t b = d[i + run];
      if (run >= 3)
        fault(i, 0);
      else if (b < 3)
        fault(i, b);
      else if (b == 3 && i + 3 < n && d[i + 3] > 3)
        fault(i, 0x000300u | d[i + 3]);
    }
    i += run - 1;
  }
  return f;
}

TEST(EmulationScan, PiecesGiveTheFindingsOfTheWholeUnit) {
  uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  for (int round = 0; round < 600; ++round) {
    std::vector<uint8_t> d(next() % 400);
    const uint32_t zeroIn = 2 + next() % 60;
    for (auto& b : d) {
      const uint32_t r = next();
      b = r % zeroIn == 0 ? 0 : r % 7 == 0 ? static_cast<uint8_t>(r % 5) : static_cast<uint8_t>(r >> 4);
    }
    const int64_t position = 1000 + next() % 100;
    TEmulationScan scan;
    for (size_t at = 0; at < d.size();) {
      const size_t piece = std::min<size_t>(d.size() - at, 1 + next() % 150);
      scan.Feed(d.data() + at, static_cast<int64_t>(piece), position + static_cast<int64_t>(at));
      at += piece;
    }
    const TFindings want = ByTheRule(d);
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(scan.Faults(), want.Count);
    EXPECT_EQ(scan.FirstFault(), want.First < 0 ? -1 : position + want.First);
    if (want.Count > 0) {
      EXPECT_EQ(scan.FirstPattern(), want.Pattern);
    }
    EXPECT_EQ(scan.EndOfData(), want.EndOfData < 0 ? -1 : position + want.EndOfData);
  }
}

}  // namespace
}  // namespace velarin
