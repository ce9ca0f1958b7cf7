// Text helpers of the report writers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace velarin {

// The code point of the UTF-8 sequence at Text[At] and its length, or
// (U+FFFD, 1) for a byte that begins no valid sequence.
std::pair<uint32_t, size_t> DecodeUtf8(const std::string& Text, size_t At);
// Text a report can show whatever its bytes: a byte that is not UTF-8 as
// U+FFFD; a character XML 1.0 cannot hold, not even as a reference, and a PDF
// page cannot show as a visible stand-in: a control character (other than
// tab, line feed and carriage return) as its control picture (U+2401 for
// 0x01), U+FFFE and U+FFFF as U+FFFD. A file name or message of any bytes so
// keeps an XML report well-formed and a PDF row readable.
std::string VisibleText(const std::string& Text);
// VisibleText for an element of an XML or HTML report: &, < and > as the
// entity references amp, lt and gt.
std::string EscapeMarkup(const std::string& Text);
// A CSV field: as it is, or quoted (quotes doubled) when it holds a comma, a
// double quote or a line break, so that every report and listing row stays
// one record.
std::string CsvField(const std::string& Text);
// The same appended to Out.
void AppendCsvField(std::string& Out, const std::string& Text);
// Whether fields joined into Record by Separators commas are CSV fields as
// they are: no quote, no line break and no comma but the separators. One pass
// over the record, for listings of millions of rows that mostly need no quotes.
bool PlainCsvRecord(std::string_view Record, size_t Separators);
// Text followed by spaces up to Width characters (UTF-8 sequences count as
// one); a longer text is returned whole.
std::string PadRight(const std::string& Text, size_t Width);
// UTF-8 text in windows-1251; a character the code page lacks becomes a
// numeric character reference, a byte that is not UTF-8 the reference of
// U+FFFD.
std::string ToWindows1251(const std::string& Utf8);

}  // namespace velarin
