// Matroska numbers its tracks itself (TrackNumber, from 1), but libavformat
// leaves a Matroska stream's id at 0: the stream table reads the numbers from
// the Tracks element at the head of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeb_demux {

// The TrackNumber of each TrackEntry, in file order, from the first Size
// bytes of a Matroska file; empty when the Tracks element is not complete
// within them or the bytes are not Matroska.
std::vector<int64_t> MatroskaTrackNumbers(const uint8_t* Data, size_t Size);

// The same from the head of the file FileName.
std::vector<int64_t> MatroskaTrackNumbers(const std::string& FileName);

}  // namespace zeb_demux
