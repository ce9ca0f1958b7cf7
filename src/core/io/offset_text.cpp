#include "io/offset_text.h"

#include <array>
#include <cstring>

namespace velarin {
namespace {

// The two hexadecimal digits of each byte: an offset takes eight look-ups.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> pairs{};
  for (int b = 0; b < 256; ++b) pairs[b] = {kDigits[b >> 4], kDigits[b & 0xF]};
  return pairs;
}();

}  // namespace

void AppendOffset(std::string& Out, int64_t Offset) {
  char text[18] = {'0', 'x'};
  auto value = static_cast<uint64_t>(Offset);
  for (int i = 16; i >= 2; i -= 2, value >>= 8) std::memcpy(text + i, kHexPairs[value & 0xFF].data(), 2);
  Out.append(text, sizeof text);
}

std::string FormatOffset(int64_t Offset) {
  std::string text;
  AppendOffset(text, Offset);
  return text;
}

bool ParseOffsetText(const std::string& Text, int64_t& Offset) {
  if (Text.size() < 3 || Text[0] != '0' || (Text[1] != 'x' && Text[1] != 'X') || Text.size() > 18) return false;
  uint64_t value = 0;
  for (size_t i = 2; i < Text.size(); ++i) {
    const char c = Text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0) return false;
    value = (value << 4) | static_cast<uint64_t>(digit);
  }
  if (value > static_cast<uint64_t>(INT64_MAX)) return false;
  Offset = static_cast<int64_t>(value);
  return true;
}

}  // namespace velarin
