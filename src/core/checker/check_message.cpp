#include "checker/check_message.h"

#include "io/offset_text.h"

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
    {"slice_data", "Slice data: every macroblock parses to the slice's end, values in range, coverage"},
};

}  // namespace

const char* CheckGroupName(uint32_t Index) { return Index < kCheckGroupCount ? kGroups[Index].Name : ""; }
const char* CheckGroupCaption(uint32_t Index) { return Index < kCheckGroupCount ? kGroups[Index].Caption : ""; }

std::optional<int64_t> CheckMessageOffset(std::string_view Text) {
  // Only the full sixteen digits a message begins with, then its comma.
  constexpr size_t kOffsetChars = 18;
  int64_t offset = 0;
  if (Text.size() <= kOffsetChars || Text[kOffsetChars] != ',' ||
      !ParseOffsetText(std::string(Text.substr(0, kOffsetChars)), offset))
    return std::nullopt;
  return offset;
}

std::string FormatCheckMessage(const TCheckMessage& Message) {
  return FormatOffset(Message.Offset) + ", frame " + std::to_string(Message.Frame) + ", H.264 " + Message.Clause +
         ": " + Message.Text;
}

}  // namespace velarin
