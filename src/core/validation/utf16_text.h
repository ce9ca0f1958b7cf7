// UTF-8 and the UTF-16 texts of the module interfaces. File names travel as
// these texts too, and a name is bytes, not always UTF-8 (a Latin-1 "café"
// holds the byte E9 alone): each byte that is no part of a UTF-8 sequence
// travels as a lone low surrogate U+DC80..U+DCFF and comes back as the same
// byte, so any name the file system holds reaches a module and returns whole.
#pragma once

#include <string>

namespace velarin {

std::u16string ToUtf16(const std::string& Utf8);
// Stops at the terminating zero; a lone surrogate U+DC80..U+DCFF becomes its
// byte again, any other unpaired surrogate U+FFFD.
std::string FromUtf16(const char16_t* Text);

}  // namespace velarin
