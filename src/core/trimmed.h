// Text without the white space at its ends, and so in lower case for names
// compared in any case.
#pragma once

#include <string>
#include <string_view>

namespace velarin {

std::string_view Trimmed(std::string_view Text);
std::string TrimmedLower(std::string_view Text);

}  // namespace velarin
