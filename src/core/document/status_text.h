// The texts of the main window's status bar: the file size, what the indexer
// has found so far (and how far it has come while it runs), where the
// selected unit lies, and the bits of the selected element or byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bitstream/read_log.h"

namespace velarin {

class TH264MapperThread;

// "12,345,678 bytes".
std::string FileSizeText(int64_t FileSize);
// "1,234 units, 300 frames, 25 GOPs", with ", indexing 45 %" while the
// indexer runs; Frames and GOPs are left out until they are known.
std::string IndexStatusText(int64_t Units, std::optional<int64_t> Frames, std::optional<int64_t> GOPs, bool Indexing,
                            int64_t IndexedBytes, int64_t FileSize);
// "Unit 12 at 0x0000000000001F40", or "Unit at 0x..." when the indexer has
// not reached it yet.
std::string SelectionStatusText(int64_t Offset, std::optional<int64_t> Index);
// Where file bits [FirstBit, EndBit) lie: "bits 3–7 of 0x00000000000001A2 to
// bit 0 of 0x00000000000001A3"; no bits (a CABAC element the engine decoded
// from bits it held already) "no bits, at bit 3 of 0x…".
std::string BitSpanText(int64_t FirstBit, int64_t EndBit);
// "level_idc: bits 0–7 of 0x0000000000000007, 8 bits"; a CABAC element's
// bits are said to be those the arithmetic decoder took while decoding it.
std::string ElementPlaceText(std::string_view Name, const TBitPlace& Place);
// What a click on a byte that no element holds says.
std::string PreventionByteText(int64_t Offset);
std::string NoElementText(int64_t Offset);
// The map index of the unit that starts at Offset, when the map holds it.
std::optional<int64_t> UnitIndexAt(const TH264MapperThread& Mapper, int64_t Offset);

}  // namespace velarin
