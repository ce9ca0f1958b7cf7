// CSV fields of reports and listings: quoted exactly when they hold a comma, a
// double quote or a line break, wherever in the field it lies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report_text.h"

namespace velarin {
namespace {

TEST(CsvField, QuotedOnlyWhenACommaQuoteOrLineBreakIsAnywhereInIt) {
  const struct {
    std::string Text, Field;
  } kCases[] = {
      {"", ""},
      {"P Slice", "P Slice"},
      {"Coded slice of an IDR picture", "Coded slice of an IDR picture"},
      {"a,b", "\"a,b\""},
      // Each special character at every place of a field longer than eight.
      {",bcdefghijklmnopq", "\",bcdefghijklmnopq\""},
      {"abcdefg,ijklmnopq", "\"abcdefg,ijklmnopq\""},
      {"abcdefgh,jklmnopq", "\"abcdefgh,jklmnopq\""},
      {"abcdefghijklmnop,", "\"abcdefghijklmnop,\""},
      {"abcdefghijk\"mnopq", "\"abcdefghijk\"\"mnopq\""},
      {"abcdefghijklm\rop", "\"abcdefghijklm\rop\""},
      {"abcde\nghijklmnopq", "\"abcde\nghijklmnopq\""},
      // Bytes next to the special ones in value are not special.
      {"abcdefgh-+.!#/\x0c\x0b\xac\xa2\x8a\x8d", "abcdefgh-+.!#/\x0c\x0b\xac\xa2\x8a\x8d"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(CsvField(c.Text), c.Field);
    std::string appended = "x,";
    AppendCsvField(appended, c.Text);
    EXPECT_EQ(appended, "x," + c.Field);
  }
}

// A record of fields joined by commas is plain exactly when no field needs
// quotes, wherever their special characters fall among eight-byte words.
TEST(CsvField, ARecordIsPlainExactlyWhenNoFieldNeedsQuotes) {
  uint32_t seed = 7;
  const auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  const char kAlphabet[] = {'a', 'b', ' ', '0', ',', '"', '\r', '\n', '\x2b', '\x2d', '\x80', '\xac'};
  int quoted = 0;
  for (int round = 0; round < 5000; ++round) {
    std::vector<std::string> fields(1 + next() % 8);
    // Most rounds plain, as listings are; some with a special character.
    const uint32_t alphabet = round % 4 == 0 ? std::size(kAlphabet) : 4;
    for (std::string& field : fields) {
      field.resize(next() % 21);
      for (char& c : field) c = kAlphabet[next() % alphabet];
    }
    std::string joined, quotedRecord;
    for (size_t i = 0; i < fields.size(); ++i) {
      joined += (i ? "," : "") + fields[i];
      quotedRecord += (i ? "," : "") + CsvField(fields[i]);
    }
    const bool plain = joined == quotedRecord;
    ASSERT_EQ(PlainCsvRecord(joined, fields.size() - 1), plain) << "round " << round << ": " << joined;
    quoted += !plain;
  }
  EXPECT_GT(quoted, 500);
  // A record far longer than a listing's row: commas counted to the end.
  std::string longRecord;
  for (int i = 0; i < 3000; ++i) longRecord += "ab,";
  longRecord += "c";
  EXPECT_TRUE(PlainCsvRecord(longRecord, 3000));
  EXPECT_FALSE(PlainCsvRecord(longRecord, 2999));
  EXPECT_FALSE(PlainCsvRecord(longRecord + "\"", 3000));
}

}  // namespace
}  // namespace velarin
