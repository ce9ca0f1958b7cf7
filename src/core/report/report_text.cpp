#include "report/report_text.h"

#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <mutex>

namespace velarin {

std::pair<uint32_t, size_t> DecodeUtf8(const std::string& Text, size_t At) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(Text[i]); };
  const uint8_t first = byte(At);
  if (first < 0x80) return {first, 1};
  const size_t length = first >= 0xF5 ? 0 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
  if (length == 0 || At + length > Text.size()) return {0xFFFD, 1};
  uint32_t code = first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(At + i) & 0xC0) != 0x80) return {0xFFFD, 1};
    code = code << 6 | (byte(At + i) & 0x3F);
  }
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return {0xFFFD, 1};
  return {code, length};
}

std::string VisibleText(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t at = 0; at < Text.size();) {
    const auto [code, length] = DecodeUtf8(Text, at);
    if (code < 0x20 && code != '\t' && code != '\n' && code != '\r') {
      // U+2400 + code, in UTF-8
      out += "\xE2\x90";
      out += static_cast<char>(0x80 + code);
    } else if ((code == 0xFFFD && length == 1) || code == 0xFFFE || code == 0xFFFF) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(Text, at, length);
    }
    at += length;
  }
  return out;
}

std::string EscapeMarkup(const std::string& Text) {
  std::string out;
  for (const char c : VisibleText(Text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void AppendCsvField(std::string& Out, const std::string& Text) {
  if (Text.find_first_of(",\"\r\n") == std::string::npos) {
    Out += Text;
    return;
  }
  Out += '"';
  for (const char c : Text) {
    if (c == '"') Out += '"';
    Out += c;
  }
  Out += '"';
}

bool PlainCsvRecord(std::string_view Record, size_t Separators) {
  // Eight bytes at a time.
  constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = kOnes << 7, kLow = ~kHigh;
  // Bit 7 of each byte set where that byte of X is zero, exactly: no carry
  // crosses a byte.
  const auto zeros = [](uint64_t X) { return ~(((X & kLow) + kLow) | X) & kHigh; };
  size_t commas = 0, i = 0;
  for (; i + 8 <= Record.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, Record.data() + i, 8);
    if ((zeros(word ^ (kOnes * '"')) | zeros(word ^ (kOnes * '\r')) | zeros(word ^ (kOnes * '\n'))) != 0)
      return false;
    // One bit a comma: their sum, byte by byte, lands in the top byte.
    commas += ((zeros(word ^ (kOnes * ',')) >> 7) * kOnes) >> 56;
  }
  for (; i < Record.size(); ++i) {
    const char c = Record[i];
    if (c == '"' || c == '\r' || c == '\n') return false;
    commas += c == ',';
  }
  return commas == Separators;
}

std::string CsvField(const std::string& Text) {
  std::string out;
  AppendCsvField(out, Text);
  return out;
}

std::string PadRight(const std::string& Text, size_t Width) {
  size_t characters = 0;
  for (size_t at = 0; at < Text.size(); at += DecodeUtf8(Text, at).second) ++characters;
  return characters >= Width ? Text : Text + std::string(Width - characters, ' ');
}

std::string ToWindows1251(const std::string& Utf8) {
  static std::mutex lock;
  static const iconv_t converter = iconv_open("WINDOWS-1251", "UTF-8");
  std::string out;
  out.reserve(Utf8.size());
  std::lock_guard guard(lock);
  for (size_t at = 0; at < Utf8.size();) {
    const auto [code, length] = DecodeUtf8(Utf8, at);
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else {
      char in[4], result[4];
      const std::string sequence = Utf8.substr(at, length);
      sequence.copy(in, length);
      char* from = in;
      char* to = result;
      size_t inLeft = length, outLeft = sizeof result;
      const bool converted = code != 0xFFFD && converter != reinterpret_cast<iconv_t>(-1) &&
                             iconv(converter, &from, &inLeft, &to, &outLeft) != static_cast<size_t>(-1) &&
                             inLeft == 0 && outLeft == sizeof result - 1;
      if (converted) {
        out += result[0];
      } else {
        if (converter != reinterpret_cast<iconv_t>(-1)) iconv(converter, nullptr, nullptr, nullptr, nullptr);
        out += "&#" + std::to_string(code) + ";";
      }
    }
    at += length;
  }
  return out;
}

}  // namespace velarin
