/*
 * Serves file bytes from a lent buffer when it covers the whole request, otherwise from an owned
 * window that is refilled with one kWindowBytes read starting at the requested offset. TLoan sets
 * the lent range for its scope and clears it on destruction.
 */
#include "checker/unit_bytes.h"

#include <algorithm>

namespace velarin {

const uint8_t* TUnitBytes::Bytes(int64_t Offset, int64_t Count, int64_t& Got) {
  Count = std::min(Count, kWindowBytes);
  if (FLent != nullptr && Offset >= FLentStart && Offset + Count <= FLentStart + FLentCount) {
    Got = Count;
    return FLent + (Offset - FLentStart);
  }
  if (Offset < FStart || Offset + Count > FStart + FCount) {
    FWindow.resize(static_cast<size_t>(kWindowBytes));
    FStart = Offset;
    FCount = std::max<int64_t>(FFile.ReadAt(Offset, FWindow.data(), kWindowBytes), 0);
  }
  // Near the file's end Got is below Count: with 100 bytes held from FStart, Offset FStart+90 and
  // Count 20 give Got 10.
  Got = std::clamp<int64_t>(FStart + FCount - Offset, 0, Count);
  return FWindow.data() + (Offset - FStart);
}

TUnitBytes::TLoan::TLoan(TUnitBytes& Bytes, int64_t Offset, const uint8_t* Data, int64_t Count) : FBytes(Bytes) {
  FBytes.FLent = Data;
  FBytes.FLentStart = Offset;
  FBytes.FLentCount = Data != nullptr ? Count : 0;
}

TUnitBytes::TLoan::~TLoan() { FBytes.FLent = nullptr; }

}  // namespace velarin
