// What "Go To" (Ctrl+G) was asked for: a file offset ("0x1F40" or "offset
// 8000"), a NAL unit index ("unit 12" or a bare number) or a frame number
// ("frame 30" or "f30"). Spaces around the parts are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velarin {

enum class TGoToKind { Offset, Unit, Frame };

struct TGoToTarget {
  TGoToKind Kind;
  int64_t Value;
  bool operator==(const TGoToTarget&) const = default;
};

// Nothing for an empty, negative, malformed or out-of-range text.
std::optional<TGoToTarget> ParseGoToTarget(const std::string& Text);

class TVelarinDocument;
class TPackDecoder;

// The first byte of the unit the target names: the unit holding the offset,
// the unit or the frame's first unit as far as the indexer has come. Nothing
// when there is none.
std::optional<int64_t> GoToOffset(TVelarinDocument& Document, TPackDecoder& Decoder, const TGoToTarget& Target);

}  // namespace velarin
