// UTF-8 and the UTF-16 texts of the module interfaces.
#pragma once

#include <string>

namespace velarin {

std::u16string ToUtf16(const std::string& Utf8);
// Stops at the terminating zero; unpaired surrogates become U+FFFD.
std::string FromUtf16(const char16_t* Text);

}  // namespace velarin
