// One page of the NAL list: up to 256 consecutive units read straight from
// the file at a position, with the texts and colours of their rows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "io/offset_text.h"

namespace velarin {

struct TNALPack {
  int64_t Offset;
  int64_t Length;      // up to the next start code, however far that is
  uint32_t StartCode;  // first four bytes, big-endian: 1 for 00 00 00 01, else 0x000001xx
  uint8_t Header;
  int32_t SliceType;  // for nal_unit_type 1, 5 and 20, else -1
};

constexpr int32_t kMaxPageRows = 256;
// The page scan reads at most this much from its position.
constexpr int64_t kPageReadBytes = 20971520;

enum class TNALColumn { Offset, Length, StartCodeAndNAL, NALType, Info };
constexpr int kNALColumnCount = 5;
const char* NALColumnCaption(TNALColumn Column);

// The remembered first SPS, PPS and subset SPS, as the page fill sees them.
struct TFirstParameterSet {
  int64_t Pos = -1;
  int32_t Size = 0;
  int32_t NBI = 0;
};
struct TFirstParameterSets {
  TFirstParameterSet SeqParSet, PicParSet, SubsetSeqParSet;
};

struct TNALPage {
  std::array<TNALPack, kMaxPageRows> Packs{};
  int32_t Count = 0;
};

// Fills Page from Buffer (Size bytes read at Position, followed by at least
// four readable guard bytes) with at most RowsCount rows, and remembers the
// first parameter sets of each kind not yet known.
void FillNALPage(const uint8_t* Buffer, int64_t Size, int64_t Position, int32_t RowsCount, TNALPage& Page,
                 TFirstParameterSets& FirstSets);

// slice_type read straight from a unit's raw bytes (Unit at its header byte,
// Size bytes and four guard bytes readable): for coded slices (types 1 and 5) and coded slice
// extensions (type 20, after their three-byte SVC or MVC header); -1 for
// other units and for units too short to hold it.
int32_t UnitSliceType(const uint8_t* Unit, int64_t Size);

std::string NALPackColumnText(const TNALPack& Pack, TNALColumn Column);
// Appends the same text to Out: a listing of every unit reuses one buffer a
// cell instead of making a string a cell.
void AppendNALPackColumnText(std::string& Out, const TNALPack& Pack, TNALColumn Column);

// Row background as 0xRRGGBB, decided from the row's texts.
uint32_t NALRowColour(const std::string& InfoText, const std::string& NALTypeText);

}  // namespace velarin
