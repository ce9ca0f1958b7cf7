#include "bitstream/emulation_prevention.h"

#include <cstring>

namespace velarin {

// Copies runs between 03 bytes with memcpy; only a 03 preceded by two zeros
// (counted in the source, so 00 00 03 00 00 03 drops both) is dropped.
int32_t RemoveEmulationPreventionBytes(const uint8_t* Source, int32_t Length, uint8_t* Dest,
                                       std::vector<int32_t>* Removed) {
  if (Removed != nullptr) Removed->clear();
  if (Source == nullptr || Dest == nullptr || Length <= 0) return 0;
  int32_t written = 0;
  int32_t copied = 0;  // source bytes already handled
  int32_t pos = 2;
  while (pos < Length) {
    const void* hit = std::memchr(Source + pos, 3, static_cast<size_t>(Length - pos));
    if (hit == nullptr) break;
    const int32_t three = static_cast<int32_t>(static_cast<const uint8_t*>(hit) - Source);
    if (Source[three - 1] == 0 && Source[three - 2] == 0) {
      std::memcpy(Dest + written, Source + copied, static_cast<size_t>(three - copied));
      written += three - copied;
      copied = three + 1;
      if (Removed != nullptr) Removed->push_back(three);
      pos = three + 3;  // the next 00 00 03 needs two fresh bytes after this one
    } else {
      pos = three + 1;
    }
  }
  std::memcpy(Dest + written, Source + copied, static_cast<size_t>(Length - copied));
  return written + (Length - copied);
}

std::vector<uint8_t> AddEmulationPreventionBytes(const std::vector<uint8_t>& Rbsp) {
  std::vector<uint8_t> out;
  out.reserve(Rbsp.size() + Rbsp.size() / 64 + 1);
  int zeros = 0;
  for (const uint8_t byte : Rbsp) {
    if (zeros >= 2 && byte <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  if (!out.empty() && out.back() == 0) out.push_back(3);
  return out;
}

}  // namespace velarin
