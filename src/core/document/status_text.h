// The texts of the main window's status bar: the file size, what the indexer
// has found so far (and how far it has come while it runs), and where the
// selected unit lies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
// The map index of the unit that starts at Offset, when the map holds it.
std::optional<int64_t> UnitIndexAt(const TH264MapperThread& Mapper, int64_t Offset);

}  // namespace velarin
