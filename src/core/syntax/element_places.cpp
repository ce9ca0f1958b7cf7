#include "syntax/element_places.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace velarin {
namespace {

// Reads a node skips before the one that holds its value: the parse may read
// a few values that the tree does not show (a peeked id, an alignment).
constexpr size_t kLookahead = 8;

class TBits {
 public:
  TBits(const uint8_t* Data, int64_t Size, int64_t First) : FData(Data), FBits(8 * Size), FAt(First) {}
  bool Bit(uint32_t& Out) {
    if (FAt < 0 || FAt >= FBits) return false;
    Out = (FData[FAt >> 3] >> (7 - (FAt & 7))) & 1u;
    ++FAt;
    return true;
  }
  bool Read(int64_t Count, uint64_t& Out) {
    Out = 0;
    for (int64_t i = 0; i < Count; ++i) {
      uint32_t bit;
      if (!Bit(bit)) return false;
      Out = (Out << 1) | bit;
    }
    return true;
  }
  int64_t At() const { return FAt; }

 private:
  const uint8_t* FData;
  int64_t FBits;
  int64_t FAt;
};

bool DecodeUe(TBits& Bits, uint64_t& Value) {
  int zeros = 0;
  uint32_t bit = 0;
  while (Bits.Bit(bit) && bit == 0)
    if (++zeros > 32) return false;
  if (bit != 1) return false;
  uint64_t suffix;
  if (!Bits.Read(zeros, suffix)) return false;
  Value = (uint64_t{1} << zeros) - 1 + suffix;
  return true;
}

// The node's width: its bit count, or -1 for "v bits"; nullopt for a tail of another form.
std::optional<int64_t> Width(std::string_view Bits) {
  if (Bits == "v bits") return -1;
  const size_t blank = Bits.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view unit = Bits.substr(blank + 1);
  if (unit != "bit" && unit != "bits") return std::nullopt;
  int64_t width = 0;
  const auto [end, error] = std::from_chars(Bits.data(), Bits.data() + blank, width);
  if (error != std::errc() || end != Bits.data() + blank) return std::nullopt;
  return width;
}

// The number the node's value begins with (decimal or 0x hex), if any.
std::optional<int64_t> Number(std::string_view Value) {
  int64_t number = 0;
  const bool hex = Value.starts_with("0x") || Value.starts_with("0X");
  const char* first = Value.data() + (hex ? 2 : 0);
  const char* last = Value.data() + Value.size();
  const auto [end, error] = std::from_chars(first, last, number, hex ? 16 : 10);
  if (error != std::errc() || (end != last && *end != ' ')) return std::nullopt;
  return number;
}

bool Fits(const TLoggedRead& Read, std::optional<int64_t> Width, std::optional<int64_t> Value, const uint8_t* Rbsp,
          int64_t Size, int64_t Origin) {
  if (*Width >= 0 && (Read.Code != TElementCode::Fixed || Read.Bits != *Width)) return false;
  if (!Value) return true;
  int64_t decoded;
  return DecodeRead(Rbsp, Size, Origin + Read.FirstBit, Read.Bits, Read.Code, decoded) && decoded == *Value;
}

}  // namespace

bool DecodeRead(const uint8_t* Rbsp, int64_t Size, int64_t FirstBit, int64_t Bits, TElementCode Code, int64_t& Value) {
  TBits bits(Rbsp, Size, FirstBit);
  uint64_t v = 0;
  switch (Code) {
    case TElementCode::Fixed:
      if (Bits > 64 || !bits.Read(Bits, v)) return false;
      Value = static_cast<int64_t>(v);
      return true;
    case TElementCode::Ue:
      if (!DecodeUe(bits, v) || bits.At() - FirstBit != Bits) return false;
      Value = static_cast<int64_t>(v);
      return true;
    case TElementCode::Se:
      if (!DecodeUe(bits, v) || bits.At() - FirstBit != Bits) return false;
      Value = (v & 1) ? static_cast<int64_t>((v + 1) / 2) : -static_cast<int64_t>(v / 2);
      return true;
    case TElementCode::ByteRun:
      if (Bits % 8 != 0 || Bits == 0) return false;
      Value = 0;
      for (int64_t i = 0; i < Bits / 8; ++i) {
        if (!bits.Read(8, v)) return false;
        Value += static_cast<int64_t>(v);
      }
      return true;
    default:
      return false;
  }
}

void PlaceElements(TSyntaxTree& Tree, TNodeId FirstNode, const TReadLog& Log, int64_t LogOrigin,
                   const TPlacedUnit& Unit) {
  if (Unit.Map == nullptr) return;
  size_t cursor = 0;
  for (TNodeId node = std::max<TNodeId>(FirstNode, 0); node < Tree.Count() && cursor < Log.size(); ++node) {
    if (!Tree.HasValue(node) || Tree.Place(node).Known()) continue;
    const std::optional<int64_t> width = Width(Tree.Bits(node));
    if (!width) continue;
    const std::optional<int64_t> value = Number(Tree.Value(node));
    for (size_t i = cursor; i < Log.size() && i < cursor + kLookahead; ++i) {
      const TLoggedRead& read = Log[i];
      size_t last = i;
      int64_t bits = read.Bits;
      // A wide value (a 128-bit uuid) may have been read as several words in a row.
      while (*width > bits && read.Code == TElementCode::Fixed && last + 1 < Log.size() &&
             Log[last + 1].Code == TElementCode::Fixed && Log[last + 1].FirstBit == read.FirstBit + bits) {
        bits += Log[++last].Bits;
      }
      const TLoggedRead joined{read.FirstBit, static_cast<int32_t>(bits), read.Code};
      if (!Fits(joined, width, last == i ? value : std::nullopt, Unit.Rbsp, Unit.Size, LogOrigin)) continue;
      Tree.SetPlace(node, Unit.Map->Place(LogOrigin + read.FirstBit, bits, read.Code));
      cursor = last + 1;
      break;
    }
  }
}

}  // namespace velarin
