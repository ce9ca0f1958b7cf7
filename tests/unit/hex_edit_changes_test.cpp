// The byte editor's model: grid placement, texts, the typing rules, the
// change list and the in-place save.
#include "tools/hex_edit_changes.h"

#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"
#include "log.h"
#include "log_capture.h"

namespace velarin {
namespace {

std::vector<int> RowValues(const THexEditChanges& Changes, int32_t Row) {
  std::vector<int> values;
  for (int32_t column = 1; column <= kHexEditColumns; ++column) values.push_back(Changes.CurrentValue(column, Row));
  return values;
}

TEST(HexEditGrid, PlacesBytesByTheirOffsetWithinTheLine) {
  // A unit at 0x1005: five empty cells lead row 1, labelled 0x...1000.
  const THexEditGeometry five{0x1005, 40};
  EXPECT_EQ(five.Lead(), 5);
  EXPECT_EQ(five.RowCount(), 3);
  EXPECT_EQ(HexEditRowCaption(five, 1), "0x0000000000001000");
  EXPECT_EQ(HexEditRowCaption(five, 3), "0x0000000000001020");
  for (int32_t column = 1; column <= 5; ++column) EXPECT_EQ(five.ByteOfCell(column, 1), -1) << column;
  EXPECT_EQ(five.ByteOfCell(6, 1), 0);
  EXPECT_EQ(five.ByteOfCell(13, 3), 39);  // 5 + 39 = 44: row 3, column 13
  EXPECT_EQ(five.ByteOfCell(14, 3), -1);
  EXPECT_EQ(five.FileOffsetOfCell(6, 1), 0x1005);
  EXPECT_EQ(five.FileOffsetOfCell(1, 2), 0x1010);

  std::vector<uint8_t> bytes(40, 'A');
  THexEditChanges model(five, bytes);
  EXPECT_EQ(HexEditRowText(five, 1, RowValues(model, 1)), u"     AAAAAAAAAAA");
  EXPECT_EQ(HexEditRowText(five, 3, RowValues(model, 3)), u"AAAAAAAAAAAAA");

  // s = 8 and 10 bytes: the last two bytes sit on a row of their own.
  const THexEditGeometry eight{0x28, 10};
  EXPECT_EQ(eight.RowCount(), 2);
  EXPECT_EQ(eight.RowOfByte(9), 2);
  EXPECT_EQ(eight.ColumnOfByte(9), 2);
  THexEditChanges second(eight, {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
  EXPECT_EQ(HexEditRowText(eight, 1, RowValues(second, 1)), u"        01234567");
  EXPECT_EQ(HexEditRowText(eight, 2, RowValues(second, 2)), u"89");

  EXPECT_EQ(HexEditColumnCaption(1), "00");
  EXPECT_EQ(HexEditColumnCaption(16), "0F");
}

TEST(HexEditGrid, CharacterColumnAndTypingRules) {
  struct CharCase {
    uint8_t value;
    char16_t shown;
  };
  for (const CharCase& c : {CharCase{0x41, u'A'},
                            {0x0A, u'.'},
                            {0x1F, u'.'},
                            {0x20, u' '},
                            {0x7E, u'~'},
                            {0x7F, u'.'},
                            {0x9F, u'.'},
                            {0xA0, u'\u00A0'},
                            {0xAD, u'.'},
                            {0xE9, u'\u00E9'},
                            {0xFF, u'\u00FF'}})
    EXPECT_EQ(HexEditCharacter(c.value), c.shown) << int(c.value);

  struct TextCase {
    const char* typed;
    const char* committed;
  };
  for (const TextCase& c : {TextCase{"G1", "00"},
                            {"", "00"},
                            {" 5", "00"},
                            {"a", "A0"},
                            {"A ", "A0"},
                            {"1g", "10"},
                            {"ff", "FF"},
                            {"7e", "7E"}}) {
    EXPECT_EQ(CommitHexCellText(c.typed), c.committed) << c.typed;
    EXPECT_EQ(HexByteText(HexCellValue(c.committed)), c.committed);
  }
}

TEST(HexEditChanges, RecordsOnlyValuesThatDifferFromTheOriginal) {
  const THexEditGeometry geometry{3, 20};
  std::vector<uint8_t> bytes(20);
  for (int i = 0; i < 20; ++i) bytes[i] = static_cast<uint8_t>(i * 3);
  THexEditChanges changes(geometry, bytes);
  EXPECT_EQ(changes.GetOriginalValue(4, 1), 0);
  EXPECT_EQ(changes.GetOriginalValue(3, 1), -1);

  EXPECT_TRUE(changes.AddChangedCell(4, 1, 0x00));  // same as the original: no record
  EXPECT_TRUE(changes.Changes().empty());
  EXPECT_TRUE(changes.AddChangedCell(5, 1, 0xAB));
  EXPECT_TRUE(changes.AddChangedCell(2, 2, 0xCD));
  EXPECT_EQ(changes.GetChangedCellIndex(2, 2), 1);
  EXPECT_TRUE(changes.AddChangedCell(5, 1, 0xAC));  // updated in place
  ASSERT_EQ(changes.Changes().size(), 2u);
  EXPECT_EQ(changes.Changes()[0].Value, 0xAC);
  EXPECT_EQ(changes.CurrentValue(5, 1), 0xAC);
  EXPECT_TRUE(changes.AddChangedCell(5, 1, 3));  // back to the original: the record goes
  EXPECT_EQ(changes.GetChangedCellIndex(5, 1), -1);
  EXPECT_EQ(changes.GetChangedCellIndex(2, 2), 0);
  EXPECT_FALSE(changes.AddChangedCell(1, 1, 0x11));  // before the first byte
  EXPECT_FALSE(changes.AddChangedCell(8, 2, 0x11));  // after the last byte
  EXPECT_EQ(changes.Changes().size(), 1u);
}

TEST(HexEditChanges, SaveWritesExactlyTheChangedBytesInPlace) {
  std::vector<uint8_t> original(300);
  std::mt19937 random(7);
  for (auto& byte : original) byte = static_cast<uint8_t>(random());
  const std::string path = test::WriteFixture("hexedit-save.264", original);
  TReadWriteFile file;
  ASSERT_TRUE(file.Open(path));
  const THexEditGeometry geometry{37, 50};
  THexEditChanges changes(geometry, ReadHexEditBytes(file, geometry));
  ASSERT_EQ(changes.BytesRead(), 50);
  // Bytes 0, 11 and 49 of the unit: file offsets 37, 48 and 86.
  const struct {
    int64_t k;
    uint8_t value;
  } edits[] = {{0, static_cast<uint8_t>(~original[37])}, {11, 0x00}, {49, 0xFF}};
  std::vector<uint8_t> expected = original;
  for (const auto& edit : edits) {
    ASSERT_TRUE(changes.AddChangedCell(geometry.ColumnOfByte(edit.k), static_cast<int32_t>(geometry.RowOfByte(edit.k)),
                                       edit.value));
    expected[37 + edit.k] = edit.value;
  }
  ASSERT_TRUE(changes.SaveChanges(file));
  file.Close();
  EXPECT_EQ(test::ReadWholeFile(path), expected);  // same length, only those bytes differ

  // A unit that runs past the end of the file reads what is there.
  TReadWriteFile again;
  ASSERT_TRUE(again.Open(path));
  EXPECT_EQ(ReadHexEditBytes(again, {280, 50}).size(), 20u);
  // A write that fails stops the save and is logged.
  again.Close();
  test::TLogCapture log;
  EXPECT_FALSE(changes.SaveChanges(again));
  EXPECT_EQ(log.Lines, std::vector<std::string>{"tsv: Error in THexEditForm.SaveChanges call..."});
}

}  // namespace
}  // namespace velarin
