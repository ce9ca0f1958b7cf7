// Where the preview starts decoding and which parameter sets go before it.
#include "decoder/decode_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "io/read_only_file.h"

namespace velarin {
namespace {

using TBytes = std::vector<uint8_t>;

// A unit with a 4-byte start code: header byte, then Payload.
TBytes Unit(uint8_t Header, TBytes Payload) {
  TBytes unit = {0, 0, 0, 1, Header};
  unit.insert(unit.end(), Payload.begin(), Payload.end());
  return unit;
}

TEST(DecodeStart, CarriesTheNearestSpsAndEveryPpsAfterIt) {
  // Only the unit types and first_mb_in_slice of the IDR slice (its first bit) are read.
  const TBytes oldSps = Unit(0x67, {0x11, 0x11}), sps = Unit(0x67, {0x22, 0x22});
  const TBytes oldPps = Unit(0x68, {0x33}), pps0 = Unit(0x68, {0xCE}), pps1 = Unit(0x68, {0x44}),
               pps0Again = Unit(0x68, {0xCF});
  const TBytes sei = Unit(0x06, {0x05, 0x01, 0x00, 0x80}), idr = Unit(0x65, {0x88, 0x84}),
               second = Unit(0x41, {0x9A, 0x00});
  TBytes stream;
  for (const TBytes* unit : {&oldSps, &oldPps, &sps, &pps0, &pps1, &sei, &pps0Again, &idr, &second})
    stream.insert(stream.end(), unit->begin(), unit->end());
  const std::string path = test::WriteFixture("decode-start-sets.264", stream);
  TReadOnlyFile file(path);
  TDecodeStart start;
  ASSERT_TRUE(FindDecodeStart(file, static_cast<int64_t>(stream.size() - second.size()), 0, start));
  EXPECT_EQ(start.Offset, static_cast<int64_t>(stream.size() - second.size() - idr.size()));
  // In file order, so that the later of two with one id stands.
  TBytes expected = sps;
  for (const TBytes* unit : {&pps0, &pps1, &pps0Again}) expected.insert(expected.end(), unit->begin(), unit->end());
  EXPECT_EQ(start.ParameterSets, expected);
}

}  // namespace
}  // namespace velarin
