#include "document/nal_page.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "bitstream/bit_stream4.h"
#include "bitstream/start_code.h"
#include "syntax/nal_unit_type_names.h"
#include "syntax/slice_type.h"

namespace velarin {

const char* NALColumnCaption(TNALColumn Column) {
  static constexpr const char* kCaptions[] = {"Offset", "Length", "Start Code & NAL", "NAL Type", "Info"};
  return kCaptions[static_cast<int>(Column)];
}

void FillNALPage(const uint8_t* Buffer, int64_t Size, int64_t Position, int32_t RowsCount, TNALPage& Page,
                 TFirstParameterSets& FirstSets) {
  if (RowsCount > kMaxPageRows) RowsCount = kMaxPageRows;
  Page.Count = 0;
  int64_t p = 0;
  while (Page.Count < RowsCount && Size - p >= 4) {
    const int64_t at = FindStartCode(Buffer, Size, p);
    if (at < 0 || Size - at < 4) break;
    const int nbi = StartCodeLength(Buffer + at, Size - at);
    TNALPack& pack = Page.Packs[Page.Count++];
    pack = TNALPack{};
    pack.Offset = Position + at;
    pack.Length = FindNextStartCode(Buffer + at, static_cast<int32_t>(std::min<int64_t>(Size - at, INT32_MAX))).Length;
    pack.StartCode = (uint32_t{Buffer[at]} << 24) | (uint32_t{Buffer[at + 1]} << 16) | (uint32_t{Buffer[at + 2]} << 8) |
                     Buffer[at + 3];
    pack.Header = Buffer[at + nbi];
    const int type = pack.Header & 0x1F;
    TFirstParameterSet* first = type == 7    ? &FirstSets.SeqParSet
                                : type == 8  ? &FirstSets.PicParSet
                                : type == 15 ? &FirstSets.SubsetSeqParSet
                                             : nullptr;
    if (first != nullptr && first->Pos == -1)
      *first = {pack.Offset, static_cast<int32_t>(std::min<int64_t>(pack.Length, INT32_MAX)), nbi};
    pack.SliceType = UnitSliceType(Buffer + at + nbi, std::min(pack.Length, Size - at) - nbi);
    p = at + pack.Length;
  }
}

int32_t UnitSliceType(const uint8_t* Unit, int64_t Size) {
  // Bytes between the header byte and the slice header, by nal_unit_type.
  struct TSliceUnit {
    int Type;
    int64_t Skip;
  };
  static constexpr TSliceUnit kSliceUnits[] = {{1, 1}, {5, 1}, {20, 4}};
  if (Size < 1) return -1;
  const int type = Unit[0] & 0x1F;
  for (const TSliceUnit& unit : kSliceUnits) {
    if (unit.Type != type) continue;
    const int64_t payload = std::min<int64_t>(Size - unit.Skip, INT32_MAX);
    TBitStream4 reader;
    if (payload <= 0 || reader.SetData(Unit + unit.Skip, static_cast<int32_t>(payload)) != S_OK) return -1;
    uint32_t sliceType = 0;
    Parse_slice_type(reader, sliceType);
    return static_cast<int32_t>(sliceType);
  }
  return -1;
}

void AppendNALPackColumnText(std::string& Out, const TNALPack& Pack, TNALColumn Column) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  switch (Column) {
    case TNALColumn::Offset:
      AppendOffset(Out, Pack.Offset);
      return;
    case TNALColumn::Length: {
      char digits[24];
      Out.append(digits, std::to_chars(digits, digits + sizeof digits, Pack.Length).ptr);
      return;
    }
    case TNALColumn::StartCodeAndNAL:
      Out += Pack.StartCode == 1 ? "0x00000001" : "0x000001";
      Out += kDigits[Pack.Header >> 4 & 0xF];
      Out += kDigits[Pack.Header & 0xF];
      return;
    case TNALColumn::NALType:
      Out += GetNALTypeName(Pack.Header & 0x1F);
      return;
    case TNALColumn::Info:
      if (Pack.SliceType != -1) Out += GetSliceTypeName(static_cast<uint32_t>(Pack.SliceType));
      return;
  }
}

std::string NALPackColumnText(const TNALPack& Pack, TNALColumn Column) {
  std::string text;
  AppendNALPackColumnText(text, Pack, Column);
  return text;
}

uint32_t NALRowColour(const std::string& InfoText, const std::string& NALTypeText) {
  struct TInfoColour {
    const char* Info;
    uint32_t Colour;
  };
  static constexpr TInfoColour kByInfo[] = {{"P Slice", 0xC9E9FF},
                                            {"SP Slice", 0xC9E9FF},
                                            {"B Slice", 0xE0FFE0},
                                            {"I Slice", 0xFFE0E0},
                                            {"SI Slice", 0xFFE0E0}};
  for (const auto& entry : kByInfo)
    if (InfoText == entry.Info) return entry.Colour;
  switch (GetNALTypeByName(NALTypeText)) {
    case 6:
      return 0xE0FFFF;
    case 7:
      return 0xFFE0FF;
    case 8:
      return 0xFFFFE0;
    case 9:
      return 0xF0F0F0;
    default:
      return 0xFFFFFF;
  }
}

}  // namespace velarin
