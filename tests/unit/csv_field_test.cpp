// CSV fields of reports and listings: quoted exactly when they hold a comma, a
// double quote or a line break, wherever in the field it lies.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace velarin
