// Text helpers of the report writers.
#pragma once

#include <string>

namespace velarin {

// &, < and > as the entity references amp, lt and gt.
std::string EscapeMarkup(const std::string& Text);
// A CSV field: as it is, or quoted (quotes doubled) when it holds a comma, a
// double quote or a line break, so that every report stays one record.
std::string CsvField(const std::string& Text);
// Text followed by spaces up to Width characters (UTF-8 sequences count as
// one); a longer text is returned whole.
std::string PadRight(const std::string& Text, size_t Width);
// Text with every byte that is not part of a UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(const std::string& Text);
// UTF-8 text in windows-1251; a character the code page lacks becomes a
// numeric character reference, a byte that is not UTF-8 the reference of
// U+FFFD.
std::string ToWindows1251(const std::string& Utf8);

}  // namespace velarin
