// The Remove filter and its byte queue: edge cases named by value, and a
// comparison with a plain byte-by-byte model over random streams fed in
// pieces of every awkward size.
#include "tools/remove_nal_type.h"

#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"
#include "nal_split.h"
#include "tools/buffer.h"
#include "tools/stream_copy.h"

namespace velarin {
namespace {

using TBytes = std::vector<uint8_t>;

class TVectorSink : public TByteSink {
 public:
  bool Write(const uint8_t* Data, int64_t Count) override {
    Bytes.insert(Bytes.end(), Data, Data + Count);
    ++Writes;
    return true;
  }
  TBytes Bytes;
  int Writes = 0;
};

// The units of the reference split by the copy tools' rule, the first Keep of
// type Type and those of other types kept; a unit whose header byte is the
// next one's start code, or missing, has no type.
TBytes ModelRemove(const TBytes& In, uint8_t Type, int Keep) {
  TBytes out;
  for (const test::TNALSpan& unit : test::SplitNALUnits(In, test::TClosingCode::FourByteCodeIsUnit)) {
    const bool typed = unit.HasHeader() && unit.Type == Type;
    if (!typed || Keep-- > 0) out.insert(out.end(), In.begin() + unit.Offset, In.begin() + unit.End);
  }
  return out;
}

TBytes Unit(uint8_t Header, size_t PayloadSize, bool FourByteCode = true, uint8_t Fill = 0x5A) {
  TBytes unit = FourByteCode ? TBytes{0, 0, 0, 1} : TBytes{0, 0, 1};
  unit.push_back(Header);
  for (size_t i = 0; i < PayloadSize; ++i) unit.push_back(static_cast<uint8_t>(Fill + i * 7));
  // Payload bytes never form a start code: no zero bytes at all.
  for (size_t i = unit.size() - PayloadSize; i < unit.size(); ++i)
    if (unit[i] == 0) unit[i] = 0x80;
  return unit;
}

TBytes Join(std::initializer_list<TBytes> Parts) {
  TBytes all;
  for (const TBytes& part : Parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Feeds In to the filter in pieces of Piece bytes, as a reader of that size would.
TBytes FilterInPieces(const TBytes& In, uint8_t Type, int Keep, size_t Piece, int64_t* PeakQueue = nullptr) {
  TBuffer buffer(1048576, 0);
  TVectorSink sink;
  TRemoveFilterState state;
  state.KeepCount = Keep;
  for (size_t at = 0; at < In.size(); at += Piece) {
    const size_t count = std::min(Piece, In.size() - at);
    buffer.AddData(In.data() + at, static_cast<int64_t>(count));
    if (PeakQueue) *PeakQueue = std::max(*PeakQueue, buffer.GetLen());
    EXPECT_TRUE(RemoveNALTypeProcessBuffer(buffer, sink, Type, state, at + count == In.size()));
  }
  if (In.empty()) {
    EXPECT_TRUE(RemoveNALTypeProcessBuffer(buffer, sink, Type, state, true));
  }
  return sink.Bytes;
}

TBytes FilterFile(const TBytes& In, uint8_t Type, int Keep) {
  const std::string path = test::WriteFixture("remove-input.264", In);
  TVectorSink sink;
  EXPECT_EQ(RemoveNALTypeFromFile(path, sink, Type, Keep, nullptr), TCopyResult::Done);
  return sink.Bytes;
}

TEST(TBufferQueue, AppendsConsumesCompactsAndGrows) {
  TBuffer buffer(8, -5);
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  buffer.AddData(bytes, 6);
  EXPECT_EQ(buffer.GetLen(), 6);
  EXPECT_EQ(buffer.GetLeft(), 2);
  buffer.SetFirst(4);
  EXPECT_EQ(buffer.GetHead()[0], 5);
  buffer.SetFirst(6);  // at the write position: the queue empties
  EXPECT_EQ(buffer.GetLen(), 0);
  EXPECT_EQ(buffer.Last(), 0);

  buffer.AddData(bytes, 6);
  buffer.SetFirst(3);
  buffer.Compact();
  EXPECT_EQ(buffer.First(), 0);
  EXPECT_EQ(buffer.GetLen(), 3);
  EXPECT_EQ(buffer.GetHead()[0], 4);
  // 3 stored + 6 new exceed 8: the block grows to 3 + 6 (increment 0).
  buffer.AddData(bytes, 6);
  EXPECT_EQ(buffer.Size(), 9);
  EXPECT_EQ(TBytes(buffer.GetHead(), buffer.GetTail()), (TBytes{4, 5, 6, 1, 2, 3, 4, 5, 6}));

  TBuffer growing(4, 100);
  growing.AddData(bytes, 6);
  EXPECT_EQ(growing.Size(), 100);  // the increment wins over the data size
  growing.SetFirst(2);
  growing.SetSize(2);  // smaller than the content: only what fits stays
  EXPECT_EQ(TBytes(growing.GetHead(), growing.GetTail()), (TBytes{3, 4}));
}

TEST(RemoveNALType, EdgeCases) {
  const TBytes sps = Unit(0x67, 20), pps = Unit(0x68, 6, false), idr = Unit(0x65, 300), sei = Unit(0x06, 12, false);
  const TBytes aud = Unit(0x09, 1), slice = Unit(0x41, 200, false), partition = Unit(0x02, 50);
  struct Case {
    const char* name;
    TBytes in;
    uint8_t type;
    int keep;
    TBytes expected;
  };
  const Case cases[] = {
      {"later SPS and PPS dropped, the first kept", Join({sps, pps, idr, sps, pps, idr, sps, pps, idr}), 7, 1,
       Join({sps, pps, idr, pps, idr, pps, idr})},
      {"later PPS dropped", Join({sps, pps, idr, sps, pps, idr}), 8, 1, Join({sps, pps, idr, sps, idr})},
      {"no AUD: byte-identical copy", Join({sps, pps, sei, idr, slice, slice}), 9, 0,
       Join({sps, pps, sei, idr, slice, slice})},
      {"SEI removed", Join({aud, sps, pps, sei, idr, aud, sei, slice}), 6, 0, Join({aud, sps, pps, idr, aud, slice})},
      {"non-IDR removed, partitions stay", Join({sps, idr, slice, partition, slice}), 1, 0,
       Join({sps, idr, partition})},
      {"bytes before the first start code are lost", Join({{0x47, 0x11, 0x00, 0x00, 0x02, 0x99}, sps, idr}), 9, 0,
       Join({sps, idr})},
      {"three trailing bytes that form no unit are lost", Join({sps, idr, {0x00, 0x00, 0x01}}), 9, 0, Join({sps, idr})},
      {"a last unit of a start code and its header is kept", Join({sps, {0x00, 0x00, 0x01, 0x65}}), 9, 0,
       Join({sps, {0x00, 0x00, 0x01, 0x65}})},
      {"a closing four-byte start code without header is kept", Join({sps, {0x00, 0x00, 0x00, 0x01}}), 7, 0,
       TBytes{0x00, 0x00, 0x00, 0x01}},
      {"trailing zero before 00 00 00 01 goes with the unit", Join({idr, {0x00}, Unit(0x06, 5), idr}), 6, 0,
       Join({idr, {0x00}, idr})},
      {"no start code at all writes nothing", TBytes(5000, 0x33), 6, 0, TBytes{}},
      {"empty input", TBytes{}, 6, 0, TBytes{}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ModelRemove(c.in, c.type, c.keep), c.expected) << "the model disagrees: " << c.name;
    EXPECT_EQ(FilterFile(c.in, c.type, c.keep), c.expected) << c.name;
    for (size_t piece : {1, 2, 3, 4, 5, 17})
      EXPECT_EQ(FilterInPieces(c.in, c.type, c.keep, piece), c.expected) << c.name << ", pieces of " << piece;
  }
}

TEST(RemoveNALType, UnitsAcrossReadsAndMultiMegabyteUnits) {
  // A SEI straddles the first 512,000-byte read; a slice of 5 MB streams
  // through the filter; a dropped 3 MB SEI never reaches the output.
  const TBytes head = Join({Unit(0x67, 10), Unit(0x68, 4)});
  TBytes filler = Unit(0x65, 512000 - head.size() - 40);
  const TBytes straddling = Unit(0x06, 100);
  const TBytes huge = Unit(0x41, 5 * 1024 * 1024, true, 0x11);
  const TBytes hugeSei = Unit(0x06, 3 * 1024 * 1024, false, 0x22);
  const TBytes tail = Unit(0x41, 1000);
  const TBytes in = Join({head, filler, straddling, huge, hugeSei, tail, Unit(0x06, 3)});
  const TBytes expectedNoSei = Join({head, filler, huge, tail});
  EXPECT_EQ(FilterFile(in, 6, 0), expectedNoSei);
  EXPECT_EQ(FilterFile(in, 9, 0), in);  // nothing removed: the very same bytes

  int64_t peak = 0;
  EXPECT_EQ(FilterInPieces(in, 6, 0, 512000, &peak), expectedNoSei);
  // The queue holds at most the held bytes of an unfinished unit plus one read.
  EXPECT_LE(peak, kRemoveFilterHeldBytes + 3 + 512000);
  EXPECT_EQ(FilterInPieces(in, 1, 0, 100003), Join({head, filler, straddling, hugeSei, Unit(0x06, 3)}));
}

TEST(RemoveNALType, MatchesTheByteModelOnRandomStreams) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 6; ++round) {
    TBytes in;
    const int junk = static_cast<int>(random() % 4);
    for (int i = 0; i < junk * 3; ++i) in.push_back(static_cast<uint8_t>(random() % 3));
    const int units = 40 + static_cast<int>(random() % 60);
    for (int u = 0; u < units; ++u) {
      static constexpr uint8_t kHeaders[] = {0x67, 0x68, 0x65, 0x41, 0x01, 0x06, 0x09, 0x02, 0x0C};
      const bool longUnit = random() % 25 == 0;
      const size_t size = longUnit ? 400000 + random() % 900000 : random() % 3000;
      in.insert(in.end(), {0, 0});
      if (random() % 2) in.push_back(0);
      in.push_back(1);
      // Some units end with no header byte, some payloads hold zero runs.
      if (random() % 30 == 0) continue;
      in.push_back(kHeaders[random() % std::size(kHeaders)]);
      for (size_t i = 0; i < size; ++i) in.push_back(random() % 8 == 0 ? 0 : static_cast<uint8_t>(random()));
      for (int z = static_cast<int>(random() % 3); z > 0; --z) in.push_back(0);
    }
    for (int tail = static_cast<int>(random() % 4); tail > 0; --tail) in.push_back(static_cast<uint8_t>(random() % 2));
    for (const auto& [type, keep] : {std::pair{6, 0}, std::pair{7, 1}, std::pair{1, 0}, std::pair{2, 3}}) {
      const TBytes expected = ModelRemove(in, static_cast<uint8_t>(type), keep);
      EXPECT_EQ(FilterFile(in, static_cast<uint8_t>(type), keep), expected) << "round " << round << " type " << type;
      const size_t piece = 1 + random() % 700000;
      EXPECT_EQ(FilterInPieces(in, static_cast<uint8_t>(type), keep, piece), expected)
          << "round " << round << " type " << type << " pieces of " << piece;
    }
  }
}

TEST(RemoveNALType, KeptUnitsAreWrittenInRunsAndAFailingSinkStops) {
  TBytes in;
  for (int i = 0; i < 200; ++i) in = Join({in, Unit(0x41, 50), Unit(0x41, 60, false)});
  TVectorSink sink;
  TBuffer buffer(1048576, 0);
  buffer.AddData(in.data(), static_cast<int64_t>(in.size()));
  TRemoveFilterState state;
  ASSERT_TRUE(RemoveNALTypeProcessBuffer(buffer, sink, 6, state, true));
  EXPECT_EQ(sink.Bytes, in);
  EXPECT_EQ(sink.Writes, 1);  // 400 neighbouring units, one write

  class TFullDisk : public TByteSink {
   public:
    bool Write(const uint8_t*, int64_t) override { return false; }
  } full;
  TBuffer again(1048576, 0);
  again.AddData(in.data(), static_cast<int64_t>(in.size()));
  EXPECT_FALSE(RemoveNALTypeProcessBuffer(again, full, 6, state, true));
}

}  // namespace
}  // namespace velarin
