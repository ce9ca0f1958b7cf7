#include "io/offset_text.h"

namespace velarin {

void AppendOffset(std::string& Out, int64_t Offset) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char text[18] = {'0', 'x'};
  auto value = static_cast<uint64_t>(Offset);
  for (int i = 17; i >= 2; --i, value >>= 4) text[i] = kDigits[value & 0xF];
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
