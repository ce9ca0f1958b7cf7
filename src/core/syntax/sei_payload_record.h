// The decoded record of one SEI payload, of whichever type its payloadType
// reads into: owned here, handed out only as the type it was made as.
#pragma once

#include <memory>

namespace velarin {

class TSEIPayloadRecord {
 public:
  template <class T>
  void Reset(std::unique_ptr<T> Record) {
    FTag = Record ? &kTag<T> : nullptr;
    FRecord = TOwner(Record.release(), [](void* r) { delete static_cast<T*>(r); });
  }
  // The record when it was made as a T, otherwise null.
  template <class T>
  const T* Get() const {
    return FTag == &kTag<T> ? static_cast<const T*>(FRecord.get()) : nullptr;
  }
  explicit operator bool() const { return FRecord != nullptr; }

 private:
  template <class T>
  static constexpr char kTag = 0;
  using TOwner = std::unique_ptr<void, void (*)(void*)>;
  TOwner FRecord{nullptr, [](void*) {}};
  const char* FTag = nullptr;
};

}  // namespace velarin
