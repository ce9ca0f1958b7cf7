#include "validation/utf16_text.h"

#include <cstdint>

#include "report/report_text.h"

namespace velarin {
namespace {

constexpr uint32_t kEscapedByte = 0xDC00;

}  // namespace

std::u16string ToUtf16(const std::string& Utf8) {
  std::u16string out;
  out.reserve(Utf8.size());
  for (size_t at = 0; at < Utf8.size();) {
    auto [code, length] = DecodeUtf8(Utf8, at);
    if (code == 0xFFFD && length == 1) code = kEscapedByte + static_cast<uint8_t>(Utf8[at]);
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    at += length;
  }
  return out;
}

std::string FromUtf16(const char16_t* Text) {
  std::string out;
  if (Text == nullptr) return out;
  for (size_t i = 0; Text[i] != 0; ++i) {
    uint32_t code = Text[i];
    if (code >= 0xD800 && code < 0xDC00 && Text[i + 1] >= 0xDC00 && Text[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= kEscapedByte + 0x80 && code <= kEscapedByte + 0xFF) {
      out += static_cast<char>(code - kEscapedByte);
      continue;
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace velarin
