// One finding of the conformance checker: how grave it is, the group of checks
// that found it, where (the NAL unit's file offset and the frame index in
// decoding order), the H.264 clause it checks, and the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velarin {

// The report types of the validation host: 1 Info, 2 Warning, 3 Error.
enum class TCheckType : int32_t { Info = 1, Warning = 2, Error = 3 };

// One bit each in a check-group mask, in this order.
enum class TCheckGroup : uint32_t { Nal, ParameterSets, Level, Slice, AccessUnitOrder, Sei, Hrd, Decode, SliceData, Count };

constexpr uint32_t kCheckGroupCount = static_cast<uint32_t>(TCheckGroup::Count);
constexpr uint32_t kAllCheckGroups = (1u << kCheckGroupCount) - 1;
constexpr uint32_t CheckGroupBit(TCheckGroup Group) { return 1u << static_cast<uint32_t>(Group); }

// "nal", "sps_pps", "level", "slice", "au_order", "sei", "hrd", "decode", "slice_data"; "" past the last.
const char* CheckGroupName(uint32_t Index);
// What a group looks at, for the settings dialog.
const char* CheckGroupCaption(uint32_t Index);

struct TCheckMessage {
  TCheckType Type;
  TCheckGroup Group;
  int64_t Offset;  // first byte of the unit's start code
  int64_t Frame;   // frame index in decoding order, from 0
  std::string Clause;
  std::string Text;
};

// "0x0000000000001A2B, frame 12, H.264 7.4.3: <text>".
std::string FormatCheckMessage(const TCheckMessage& Message);
// The unit offset a report text made by FormatCheckMessage begins with;
// nothing for any other text.
std::optional<int64_t> CheckMessageOffset(std::string_view Text);

class TCheckSink {
 public:
  virtual ~TCheckSink() = default;
  // Called on the checker's thread, in stream order.
  virtual void OnMessage(const TCheckMessage& Message) = 0;
};

}  // namespace velarin
