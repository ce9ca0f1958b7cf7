// The checker's walk over the SEI messages of a unit: the message headers are
// read as the tree reads them, and each finding names the message it is about.
#include <gtest/gtest.h>

#include "bit_writer.h"
#include "checker_test_support.h"
#include "fixtures.h"

namespace velarin {
namespace {

struct TFinding {
  TCheckType Type;
  std::string Clause;
  std::string Text;
  bool operator==(const TFinding&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TFinding& F) {
  return Out << static_cast<int>(F.Type) << " " << F.Clause << " " << F.Text;
}

TEST(SeiHeaderChecks, EachMessageHeaderIsReadAsTheTreeReadsIt) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Messages;  // the RBSP after the header byte, without rbsp_trailing_bits
    std::vector<TFinding> Expected;
  };
  std::vector<uint8_t> longPayload = {5, 0xFF, 0x01};
  longPayload.resize(longPayload.size() + 256, 0x11);
  const TCase cases[] = {
      {"a reserved type, then a recovery point",
       {200, 0, 6, 1, 0x80},
       {{TCheckType::Warning, "D.2",
         "SEI message 0 (payloadType 200): the payload type is reserved; decoders ignore the message"}}},
      {"a type coded over two bytes",
       {0xFF, 0x2D, 0},
       {{TCheckType::Warning, "D.2",
         "SEI message 0 (payloadType 300): the payload type is reserved; decoders ignore the message"}}},
      {"a size coded over two bytes", longPayload, {}},
      {"a header cut by the end of the unit",
       {0xFF, 0xFF},
       {{TCheckType::Error, "7.3.2.3.1", "SEI message 0 at byte 1: its header runs past the end of the unit"}}},
      {"the second header cut",
       {6, 1, 0x80, 5},
       {{TCheckType::Error, "7.3.2.3.1", "SEI message 1 at byte 4: its header runs past the end of the unit"}}},
      {"a payloadSize beyond the unit",
       {5, 16, 1, 2, 3},
       {{TCheckType::Error, "7.4.2.3.1",
         "SEI message 0 (payloadType 5): payloadSize 16 exceeds the 3 bytes left "
         "in the unit"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> rbsp = c.Messages;
    rbsp.push_back(0x80);
    const std::string file = test::WriteFixture("sei-headers.264", test::MakeNAL(0x06, rbsp));
    const test::TCollectedFindings findings = test::CheckFile(file, CheckGroupBit(TCheckGroup::Sei));
    std::vector<TFinding> found;
    for (const TCheckMessage& m : findings.Messages)
      if (m.Type != TCheckType::Info) found.push_back({m.Type, m.Clause, m.Text});
    EXPECT_EQ(found, c.Expected);
  }
}

}  // namespace
}  // namespace velarin
