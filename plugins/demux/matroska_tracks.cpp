#include "matroska_tracks.h"

#include <cstdio>
#include <memory>

namespace zeb_demux {
namespace {

constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kTracks = 0x1654AE6B;
constexpr uint32_t kTrackEntry = 0xAE;
constexpr uint32_t kTrackNumber = 0xD7;
constexpr uint32_t kCluster = 0x1F43B675;
// Muxers write the Tracks element before the first cluster, near the head.
constexpr size_t kHeadBytes = size_t{4} << 20;

// One element header: its id (with the length marker, as ids are written),
// where its data starts and how long it is (Unknown when the size is all ones).
struct TElement {
  uint32_t Id = 0;
  size_t Data = 0;
  uint64_t Size = 0;
  bool Unknown = false;
};

// A variable-length integer at At: its length from the leading zero bits.
bool ReadVint(const uint8_t* Data, size_t End, size_t& At, uint64_t& Value, int& Length) {
  if (At >= End || Data[At] == 0) return false;
  Length = __builtin_clz(Data[At]) - 23;
  if (End - At < static_cast<size_t>(Length)) return false;
  Value = 0;
  for (int i = 0; i < Length; ++i) Value = Value << 8 | Data[At + i];
  At += Length;
  return true;
}

bool ReadElement(const uint8_t* Data, size_t End, size_t At, TElement& Element) {
  uint64_t id = 0, size = 0;
  int idLength = 0, sizeLength = 0;
  if (!ReadVint(Data, End, At, id, idLength) || idLength > 4 || !ReadVint(Data, End, At, size, sizeLength))
    return false;
  const uint64_t marker = uint64_t{1} << (7 * sizeLength);
  Element.Id = static_cast<uint32_t>(id);
  Element.Data = At;
  Element.Size = size & (marker - 1);
  Element.Unknown = Element.Size == marker - 1;
  return true;
}

// The end of Element's data within End; false when it runs past End.
bool DataEnd(const TElement& Element, size_t End, size_t& Out) {
  if (Element.Unknown || Element.Size > End - Element.Data) return false;
  Out = Element.Data + static_cast<size_t>(Element.Size);
  return true;
}

int64_t TrackNumber(const uint8_t* Data, size_t At, size_t End) {
  for (TElement child; At < End && ReadElement(Data, End, At, child);) {
    size_t next = 0;
    if (!DataEnd(child, End, next)) return 0;
    if (child.Id == kTrackNumber && child.Size >= 1 && child.Size <= 8) {
      int64_t number = 0;
      for (size_t i = child.Data; i < next; ++i) number = number << 8 | Data[i];
      return number;
    }
    At = next;
  }
  return 0;
}

std::vector<int64_t> TrackList(const uint8_t* Data, size_t At, size_t End) {
  std::vector<int64_t> numbers;
  for (TElement entry; At < End && ReadElement(Data, End, At, entry);) {
    size_t next = 0;
    if (!DataEnd(entry, End, next)) return {};
    if (entry.Id == kTrackEntry) numbers.push_back(TrackNumber(Data, entry.Data, next));
    At = next;
  }
  return numbers;
}

}  // namespace

std::vector<int64_t> MatroskaTrackNumbers(const uint8_t* Data, size_t Size) {
  // Top level: the EBML header, then the segment, whose size may be unknown
  // (a live recording); its children are walked until the tracks.
  size_t at = 0, end = Size;
  bool inSegment = false;
  for (TElement element; at < end && ReadElement(Data, end, at, element);) {
    if (!inSegment && element.Id == kSegment) {
      inSegment = true;
      if (!element.Unknown && element.Size < end - element.Data) end = element.Data + static_cast<size_t>(element.Size);
      at = element.Data;
      continue;
    }
    if (inSegment && element.Id == kCluster) return {};
    size_t next = 0;
    if (!DataEnd(element, end, next)) return {};
    if (inSegment && element.Id == kTracks) return TrackList(Data, element.Data, next);
    at = next;
  }
  return {};
}

std::vector<int64_t> MatroskaTrackNumbers(const std::string& FileName) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(FileName.c_str(), "rb"), std::fclose);
  if (!file) return {};
  std::vector<uint8_t> head(kHeadBytes);
  head.resize(std::fread(head.data(), 1, head.size(), file.get()));
  return MatroskaTrackNumbers(head.data(), head.size());
}

}  // namespace zeb_demux
