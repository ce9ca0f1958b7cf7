#include "trimmed.h"

#include <algorithm>
#include <cctype>

namespace velarin {

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.front()))) Text.remove_prefix(1);
  while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.back()))) Text.remove_suffix(1);
  return Text;
}

std::string TrimmedLower(std::string_view Text) {
  std::string out(Trimmed(Text));
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace velarin
