#include "tools/buffer.h"

#include <algorithm>
#include <cstring>

namespace velarin {

TBuffer::TBuffer(int64_t Size, int64_t Increment) : FIncrement(std::max<int64_t>(Increment, 0)) {
  if (Size > 0) {
    FBuf.reset(new uint8_t[Size]);
    FSize = Size;
  }
}

uint8_t* TBuffer::GetHead() { return FBuf.get() + FFirst; }

int64_t TBuffer::GetLen() { return FLast - FFirst; }

uint8_t* TBuffer::GetTail() { return FBuf.get() + FLast; }

void TBuffer::SetSize(int64_t Value) {
  Value = std::max<int64_t>(Value, 0);
  const int64_t kept = std::min(GetLen(), Value);
  std::unique_ptr<uint8_t[]> block(Value > 0 ? new uint8_t[Value] : nullptr);
  if (kept > 0) std::memcpy(block.get(), GetHead(), static_cast<size_t>(kept));
  FBuf = std::move(block);
  FFirst = 0;
  FLast = kept;
  FSize = Value;
}

void TBuffer::SetFirst(int64_t Value) {
  if (Value >= 0 && Value < FLast) {
    FFirst = Value;
  } else {
    Empty();
  }
}

int64_t TBuffer::GetLeft() { return FSize - FLast; }

void TBuffer::Compact() {
  if (FFirst <= 0) return;
  const int64_t length = GetLen();
  if (length > 0) std::memmove(FBuf.get(), GetHead(), static_cast<size_t>(length));
  FFirst = 0;
  FLast = length;
}

void TBuffer::AddData(const void* Data, int64_t DataSize) {
  if (DataSize <= 0) return;
  if (FLast + DataSize > FSize) SetSize(FLast + std::max(FIncrement, DataSize));
  std::memcpy(GetTail(), Data, static_cast<size_t>(DataSize));
  FLast += DataSize;
}

void TBuffer::Empty() {
  FFirst = 0;
  FLast = 0;
}

void TBuffer::Commit(int64_t Count) { FLast += std::clamp<int64_t>(Count, 0, GetLeft()); }

}  // namespace velarin
