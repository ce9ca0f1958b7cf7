#include "bitstream/bit_stream4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bit_writer.h"
#include "log.h"
#include "log_capture.h"

namespace velarin {
namespace {

using test::TLogCapture;

using test::TBitWriter;
using test::WithGuard;

// Holds the bytes with their guard area alive for the reader.
struct TReaderOn {
  explicit TReaderOn(std::vector<uint8_t> bytes) : size(static_cast<int32_t>(bytes.size())), buffer(WithGuard(bytes)) {
    EXPECT_EQ(reader.SetData(buffer.data(), size), S_OK);
  }
  int32_t size;
  std::vector<uint8_t> buffer;
  TBitStream4 reader;
};

TEST(BitStream4, SetDataRefusesNullAndEmptyAndKeepsState) {
  TReaderOn on({0xA5, 0x0F});
  on.reader.Read4BitsDW();
  EXPECT_EQ(on.reader.SetData(nullptr, 4), E_FAIL);
  EXPECT_EQ(on.reader.SetData(on.buffer.data(), 0), E_FAIL);
  EXPECT_EQ(on.reader.SetData(on.buffer.data(), -3), E_FAIL);
  EXPECT_EQ(on.reader.BitsTaken(), 4);
  EXPECT_EQ(on.reader.DataSize(), 2);
  EXPECT_EQ(on.reader.RemainBits(), 12);
}

TEST(BitStream4, FixedWidthReadsAndMoreRbspData) {
  TReaderOn on({0xA5, 0x0F});
  EXPECT_EQ(on.reader.Read4BitsDW(), 10u);
  EXPECT_EQ(on.reader.Read1BitDW(), 0u);
  EXPECT_EQ(on.reader.ReadBitsDW(7), 0x50u);
  EXPECT_EQ(on.reader.RemainBits(), 4);
  EXPECT_TRUE(on.reader.more_rbsp_data());  // 1111 is not a stop bit with zeros
  EXPECT_EQ(on.reader.ByteIndex(), 1);
  EXPECT_EQ(on.reader.DataSizeLeft(), 1);
}

TEST(BitStream4, MoreRbspDataCases) {
  struct Case {
    uint8_t byte;
    int skip;
    bool expected;
  };
  for (const Case c : {Case{0x80, 0, false}, Case{0xC0, 0, true}, Case{0x80, 1, true}, Case{0x81, 7, false},
                       Case{0x40, 1, false}, Case{0x00, 0, true}}) {
    TReaderOn on({c.byte});
    on.reader.DumpBits(c.skip);
    EXPECT_EQ(on.reader.more_rbsp_data(), c.expected) << std::hex << int(c.byte) << " skip " << c.skip;
  }
  TReaderOn trailing_zeros({0x80, 0x00, 0x00});
  EXPECT_TRUE(trailing_zeros.reader.more_rbsp_data());
  trailing_zeros.reader.DumpBits(24);
  EXPECT_FALSE(trailing_zeros.reader.more_rbsp_data());
}

TEST(BitStream4, ExpGolombSmallCodes) {
  const char* codes[] = {"1", "010", "011", "00100", "00111"};
  const uint32_t ue[] = {0, 1, 2, 3, 6};
  const int32_t se[] = {0, 1, -1, 2, -3};
  for (int i = 0; i < 5; ++i) {
    TBitWriter w;
    w.bits(codes[i]).bits(codes[i]).trailing();
    TReaderOn on(w.data());
    EXPECT_EQ(on.reader.Read_ue(), ue[i]) << codes[i];
    EXPECT_EQ(on.reader.Read_se(), se[i]) << codes[i];
    EXPECT_FALSE(on.reader.EndOfStream());
  }
}

TEST(BitStream4, ExpGolombLargestValueFromEveryBitOffset) {
  for (int offset = 0; offset < 8; ++offset) {
    TBitWriter w;
    w.u(offset, 0).u(31, 0).u(32, 0xFFFFFFFFu).u(9, 0x1FF);
    TReaderOn on(w.data());
    on.reader.DumpBits(offset);
    EXPECT_EQ(on.reader.Read_ue(), 4294967294u) << "offset " << offset;
    EXPECT_EQ(on.reader.ReadBitsDW(9), 0x1FFu) << "offset " << offset;
    EXPECT_FALSE(on.reader.EndOfStream());
  }
}

TEST(BitStream4, ExpGolombRoundTripsAtEveryOffset) {
  const uint32_t values[] = {0, 1, 7, 254, 255, 65535, 1u << 20, (1u << 24) + 5, 0x7FFFFFFFu, 0xFFFFFFF0u};
  for (int offset = 0; offset < 8; ++offset) {
    TBitWriter w;
    w.u(offset, 0);
    for (uint32_t v : values) w.ue(v).se(static_cast<int32_t>(v / 2) * (v % 2 ? 1 : -1));
    w.trailing();
    TReaderOn on(w.data());
    on.reader.DumpBits(offset);
    for (uint32_t v : values) {
      EXPECT_EQ(on.reader.Read_ue(), v);
      EXPECT_EQ(on.reader.Read_se(), static_cast<int32_t>(v / 2) * (v % 2 ? 1 : -1));
    }
    EXPECT_FALSE(on.reader.EndOfStream());
    EXPECT_FALSE(on.reader.more_rbsp_data());
  }
}

// Codes of every prefix length, at every bit offset, read back their value
// and leave the reader exactly after their last bit, whether the code lies
// within one word of the reader's position or spans more.
TEST(BitStream4, ExpGolombCodesOfEveryLengthKeepTheirPlace) {
  std::vector<uint32_t> values;
  for (int k = 0; k < 32; ++k) {
    const uint64_t first = (uint64_t{1} << k) - 1;  // the shortest code with k leading zeros
    values.push_back(static_cast<uint32_t>(first));
    values.push_back(static_cast<uint32_t>(std::min<uint64_t>(first * 2, 0xFFFFFFFEu)));  // its longest
  }
  for (int offset = 0; offset < 8; ++offset) {
    TBitWriter w;
    w.u(offset, 0);
    std::vector<int64_t> ends;
    int64_t at = offset;
    for (const uint32_t v : values) {
      w.ue(v);
      int bits = 0;
      while ((uint64_t{v} + 1) >> (bits + 1)) ++bits;
      at += 2 * bits + 1;
      ends.push_back(at);
    }
    w.u(32, 0xFFFFFFFFu).trailing();
    TReaderOn on(w.data());
    on.reader.DumpBits(offset);
    for (size_t i = 0; i < values.size(); ++i) {
      SCOPED_TRACE("offset " + std::to_string(offset) + ", value " + std::to_string(values[i]));
      EXPECT_EQ(on.reader.Read_ue(), values[i]);
      EXPECT_EQ(8 * int64_t{on.reader.ByteIndex()} + on.reader.BitsTaken(), ends[i]);
    }
    EXPECT_EQ(on.reader.Read32BitsDW(), 0xFFFFFFFFu);
    EXPECT_FALSE(on.reader.ReadPastEnd());
  }
}

TEST(BitStream4, ExpGolombStopsAtEndOfData) {
  TReaderOn on({0x00, 0x00});
  EXPECT_EQ(on.reader.Read_ue(), 0u);
  EXPECT_TRUE(on.reader.EndOfStream());
}

TEST(BitStream4, BoundsRuleAllowsGuardOverrunOf32Bits) {
  TReaderOn on({0xAB});
  EXPECT_EQ(on.reader.Read8BitsDW(), 0xABu);
  EXPECT_EQ(on.reader.Read8BitsDW(), 0u);  // guard byte
  EXPECT_FALSE(on.reader.EndOfStream());
  EXPECT_EQ(on.reader.RemainBits(), -8);
  EXPECT_EQ(on.reader.Read32BitsDW(), 0u);
  EXPECT_TRUE(on.reader.EndOfStream());
  EXPECT_EQ(on.reader.RemainBits(), -8);
  EXPECT_EQ(on.reader.ByteIndex(), 2);
  // Once set, end of stream stays set through later successful reads.
  on.reader.SeekBackAlignedBytes(2);
  EXPECT_FALSE(on.reader.EndOfStream());
  EXPECT_EQ(on.reader.Read8BitsDW(), 0xABu);
}

TEST(BitStream4, RefusedReadLeavesPositionAndSetsEndOfStream) {
  TReaderOn on({0xFF});
  on.reader.DumpBits(8 + 24);
  EXPECT_EQ(on.reader.RemainBits(), -24);
  EXPECT_EQ(on.reader.ReadBitsDW(9), 0u);
  EXPECT_TRUE(on.reader.EndOfStream());
  EXPECT_EQ(on.reader.RemainBits(), -24);
  EXPECT_EQ(on.reader.Read8BitsDW(), 0u);  // still allowed: 8 - 32 <= -24
  EXPECT_EQ(on.reader.RemainBits(), -32);
}

TEST(BitStream4, WideReads) {
  TReaderOn on({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11});
  on.reader.DumpBits(4);
  EXPECT_EQ(on.reader.ReadUpTo32BitsDW(32), 0x23456789u);
  EXPECT_EQ(on.reader.ReadUpTo32BitsDW(28), 0xABCDEF0u);
  TReaderOn forty({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
  EXPECT_EQ(forty.reader.Read40BitsIntInt64(), 0x123456789All);
  EXPECT_EQ(forty.reader.Read32BitsDW(), 0xBC000000u);
}

TEST(BitStream4, AlignedOperationsAndWarnings) {
  TLogCapture log;
  TReaderOn on({0x01, 0x02, 0x03, 0x04, 0x05});
  EXPECT_EQ(on.reader.NextAligned16BitDW(), 0x0102u);
  EXPECT_EQ(on.reader.ReadAligned24BitDW(), 0x010203u);
  EXPECT_EQ(on.reader.ReadAligned8BitDW(), 0x04u);
  on.reader.SeekBackAlignedBytes(4);
  EXPECT_EQ(on.reader.ReadAligned32BitDW(), 0x01020304u);
  EXPECT_TRUE(log.Lines.empty());
  on.reader.DumpBits(3);
  on.reader.ReadAlignedBytesDW(1);
  ASSERT_EQ(log.Lines.size(), 1u);
  EXPECT_EQ(log.Lines[0], "tsv: Error in TBitStream4.ReadAlignedBytesDW - not aligned.");
}

TEST(BitStream4, DebugLines) {
  TLogCapture log;
  TReaderOn on({0xB0});
  on.reader.DumpBits(-1);
  EXPECT_EQ(on.reader.BitsTaken(), 0);
  on.reader.OutputDebugStringNumBits(4);
  on.reader.DumpBits(40);
  on.reader.OutputDebugStringNumBits(8);
  ASSERT_EQ(log.Lines.size(), 3u);
  EXPECT_EQ(log.Lines[0], "tsv: Error in TBitStream4.DumpBits - negative value...");
  EXPECT_EQ(log.Lines[1], "1011");
  EXPECT_EQ(log.Lines[2], "tsv: Error in TBitStream4.OutputDebugStringNumBits - not enough bits");
}

TEST(BitStream4, AlignToByte) {
  TReaderOn on({0xFF, 0x0F});
  on.reader.ReadBitsAlignToByte();
  EXPECT_EQ(on.reader.ByteIndex(), 0);
  EXPECT_EQ(on.reader.RemainBits(), 16);
  on.reader.Read2BitsDW();
  on.reader.ReadBitsAlignToByte();
  EXPECT_EQ(on.reader.ByteIndex(), 1);
  EXPECT_EQ(on.reader.BitsTaken(), 0);
  EXPECT_EQ(on.reader.RemainBits(), 8);
}

TEST(BitStream4, PeeksDoNotMove) {
  TReaderOn on({0xDE, 0xAD, 0xBE, 0xEF});
  on.reader.DumpBits(5);
  EXPECT_EQ(on.reader.NextBitsDW(11), 0x6ADu);
  EXPECT_EQ(on.reader.Next23BitsDW(), (0xDEADBEEFu >> 4) & 0x7FFFFFu);
  EXPECT_EQ(on.reader.NextUpTo32BitsDW(27), 0xDEADBEEFu & 0x7FFFFFFu);
  EXPECT_EQ(on.reader.BitsTaken(), 5);
  EXPECT_EQ(on.reader.ByteIndex(), 0);
}

}  // namespace
}  // namespace velarin
