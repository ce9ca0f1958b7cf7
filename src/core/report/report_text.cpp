#include "report/report_text.h"

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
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
  const char* text = Record.data();
  const size_t size = Record.size();
  size_t commas = 0, i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: each byte's comma count goes up by one where it
  // holds a comma, and the counts are summed before any can pass 255.
  const auto same = [](__m128i Bytes, char C) { return _mm_cmpeq_epi8(Bytes, _mm_set1_epi8(C)); };
  while (i + 16 <= size) {
    __m128i counts = _mm_setzero_si128();
    for (int run = 0; run < 255 && i + 16 <= size; ++run, i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const __m128i special = _mm_or_si128(same(bytes, '"'), _mm_or_si128(same(bytes, '\r'), same(bytes, '\n')));
      if (_mm_movemask_epi8(special) != 0) return false;
      counts = _mm_sub_epi8(counts, same(bytes, ','));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    commas += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < size; ++i) {
    const char c = text[i];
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
