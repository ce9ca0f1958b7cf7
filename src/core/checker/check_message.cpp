#include "checker/check_message.h"

#include <cinttypes>
#include <cstdio>

namespace velarin {
namespace {

struct TGroupNames {
  const char* Name;
  const char* Caption;
};

constexpr TGroupNames kGroups[kCheckGroupCount] = {
    {"nal", "NAL units: header, emulation prevention, trailing bits"},
    {"sps_pps", "Parameter sets: value ranges, cropping, profile, references"},
    {"level", "Level limits (Table A-1)"},
    {"slice", "Slice headers: frame_num, idr_pic_id, QP, deblocking"},
    {"au_order", "Order of NAL units in access units"},
    {"sei", "SEI messages: payload sizes, buffering period, picture timing"},
    {"hrd", "Hypothetical reference decoder: CPB underflow and overflow"},
    {"decode", "Decoding: pictures the decoder finds damaged or refuses (slow)"},
};

}  // namespace

const char* CheckGroupName(uint32_t Index) { return Index < kCheckGroupCount ? kGroups[Index].Name : ""; }
const char* CheckGroupCaption(uint32_t Index) { return Index < kCheckGroupCount ? kGroups[Index].Caption : ""; }

std::string FormatUnitOffset(int64_t Offset) {
  char text[24];
  std::snprintf(text, sizeof(text), "0x%016" PRIX64, static_cast<uint64_t>(Offset));
  return text;
}

std::optional<int64_t> CheckMessageOffset(std::string_view Text) {
  constexpr size_t kDigits = 16;
  if (Text.size() < 2 + kDigits + 1 || Text.substr(0, 2) != "0x" || Text[2 + kDigits] != ',') return std::nullopt;
  uint64_t offset = 0;
  for (const char c : Text.substr(2, kDigits)) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    offset = offset << 4 | static_cast<uint64_t>(digit);
  }
  if (offset > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(offset);
}

std::string FormatCheckMessage(const TCheckMessage& Message) {
  return FormatUnitOffset(Message.Offset) + ", frame " + std::to_string(Message.Frame) + ", H.264 " + Message.Clause +
         ": " + Message.Text;
}

}  // namespace velarin
