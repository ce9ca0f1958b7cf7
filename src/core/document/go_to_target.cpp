#include "document/go_to_target.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string_view>
#include <vector>

#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "index/h264_mapper_thread.h"
#include "trimmed.h"

namespace velarin {
namespace {

struct TPrefix {
  std::string_view Text;
  TGoToKind Kind;
  int Base;
};
// Longer words first, so that "frame" is not read as "f" and "rame".
constexpr std::array<TPrefix, 6> kPrefixes{{
    {"offset", TGoToKind::Offset, 10},
    {"frame", TGoToKind::Frame, 10},
    {"unit", TGoToKind::Unit, 10},
    {"0x", TGoToKind::Offset, 16},
    {"f", TGoToKind::Frame, 10},
    {"#", TGoToKind::Unit, 10},
}};

bool StartsWithNoCase(std::string_view Text, std::string_view Prefix) {
  if (Text.size() < Prefix.size()) return false;
  for (size_t i = 0; i < Prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(Text[i])) != Prefix[i]) return false;
  return true;
}

}  // namespace

std::optional<TGoToTarget> ParseGoToTarget(const std::string& Text) {
  std::string_view rest = Trimmed(Text);
  TGoToKind kind = TGoToKind::Unit;
  int base = 10;
  for (const TPrefix& prefix : kPrefixes)
    if (StartsWithNoCase(rest, prefix.Text)) {
      kind = prefix.Kind;
      base = prefix.Base;
      rest = Trimmed(rest.substr(prefix.Text.size()));
      // "offset 0x1F40" is hexadecimal too.
      if (kind == TGoToKind::Offset && base == 10 && StartsWithNoCase(rest, "0x")) {
        base = 16;
        rest.remove_prefix(2);
      }
      break;
    }
  if (rest.empty()) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, base);
  if (error != std::errc() || end != rest.data() + rest.size() || value < 0) return std::nullopt;
  return TGoToTarget{kind, value};
}

std::optional<int64_t> GoToOffset(TVelarinDocument& Document, TPackDecoder& Decoder, const TGoToTarget& Target) {
  TH264MapperThread* mapper = Document.Mapper();
  if (!Document.IsOpen() || mapper == nullptr) return std::nullopt;
  switch (Target.Kind) {
    case TGoToKind::Offset: {
      if (Target.Value >= Document.FileSize()) return std::nullopt;
      TH264Map unit{};
      int64_t found = -1;
      if (Decoder.SearchPrevNALFromPos(-1, found, true, unit, Target.Value) && unit.Offset <= Target.Value &&
          Target.Value < unit.Offset + unit.NALUnitSize)
        return unit.Offset;
      if (Decoder.SearchNextNALFromPos(-1, unit, true, Target.Value)) return unit.Offset;
      return std::nullopt;
    }
    case TGoToKind::Unit: {
      TH264Map unit{};
      if (Target.Value >= mapper->MapCount() || !mapper->MapRecord(Target.Value, unit)) return std::nullopt;
      return unit.Offset;
    }
    case TGoToKind::Frame: {
      std::vector<TH264FrameRecord> frames;
      mapper->GetH264FramesList(frames);
      if (Target.Value >= static_cast<int64_t>(frames.size())) return std::nullopt;
      return frames[static_cast<size_t>(Target.Value)].Offset;
    }
  }
  return std::nullopt;
}

}  // namespace velarin
