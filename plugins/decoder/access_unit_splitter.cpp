#include "access_unit_splitter.h"

#include <algorithm>
#include <cstring>

#include "bitstream/bit_stream4.h"
#include "bitstream/emulation_prevention.h"
#include "stream/read_sizes.h"
#include "stream/stream_model.h"

namespace zeb {

bool IsVCL(uint8_t NALUnitType) { return NALUnitType >= 1 && NALUnitType <= 5; }

size_t NextStartCode(const uint8_t* Data, size_t Size, size_t From) {
  for (size_t at = From; at + 3 <= Size;) {
    const void* hit = std::memchr(Data + at + 2, 0x01, Size - at - 2);
    if (hit == nullptr) return Size;
    const size_t one = static_cast<const uint8_t*>(hit) - Data;
    if (Data[one - 1] == 0 && Data[one - 2] == 0) return one >= From + 3 && Data[one - 3] == 0 ? one - 3 : one - 2;
    at = one - 1;
  }
  return Size;
}

TAccessUnitSplitter::TAccessUnitSplitter() : FModel(std::make_unique<velarin::TStreamModel>()) {}
TAccessUnitSplitter::~TAccessUnitSplitter() = default;

void TAccessUnitSplitter::Reset() { FModel = std::make_unique<velarin::TStreamModel>(); }

size_t TAccessUnitSplitter::FirstAccessUnitLength(const uint8_t* Data, size_t Size, bool EndOfStream) {
  constexpr size_t kNone = SIZE_MAX;
  bool holdsVCL = false;
  // Where the unit that opened the next access unit began, once the current
  // one holds a picture: the boundary if the next slice begins a new picture.
  size_t opening = kNone;
  for (size_t start = NextStartCode(Data, Size, 0); start < Size;) {
    size_t header = start + 2;
    while (header < Size && Data[header] == 0) ++header;
    ++header;  // past the 0x01
    // The header byte and, for slices, the first byte of the slice header decide.
    if (header + 1 >= Size) return EndOfStream ? Size : 0;
    const size_t next = NextStartCode(Data, Size, header);
    const uint8_t type = Data[header] & 0x1F;
    // The model takes whole units only, so that a set cut by the end of the
    // data never stands for the set; of a slice its header is enough.
    const bool slice = type == 1 || type == 2 || type == 5;
    if (next == Size && !EndOfStream && !(slice && next - header >= velarin::kSliceHeaderReadBytes)) return 0;
    // The model reads the units it needs as RBSP, as far as it asks.
    auto read = [&](int32_t MaxBytes, const uint8_t*& Rbsp, int32_t& RbspSize) {
      const size_t bytes = std::min(next - header, static_cast<size_t>(MaxBytes));
      FRbsp.resize(bytes + velarin::kBitStreamGuardBytes);
      RbspSize = velarin::RemoveEmulationPreventionBytes(Data + header, static_cast<int32_t>(bytes), FRbsp.data());
      std::fill(FRbsp.begin() + RbspSize, FRbsp.end(), uint8_t{0});
      Rbsp = FRbsp.data();
      return RbspSize >= 1;
    };
    const velarin::TUnitStep step = FModel->Take(type, static_cast<int64_t>(start), read);
    if (start > 0) {
      // After a picture even a sure opening is confirmed by the next slice,
      // so that delimiters with no picture after them stay with the last
      // picture instead of going to the decoder one by one.
      if (step.Opening == velarin::TOpening::Certain && !holdsVCL) return start;
      if (step.Opening != velarin::TOpening::None && holdsVCL && opening == kNone) opening = start;
      if (holdsVCL && step.AccessUnit == velarin::TSliceStart::AtOpening && opening != kNone) return opening;
      if (holdsVCL && step.AccessUnit != velarin::TSliceStart::None) return start;
      if (IsVCL(type)) opening = kNone;
    }
    holdsVCL = holdsVCL || IsVCL(type);
    start = next;
  }
  return EndOfStream ? Size : 0;
}

}  // namespace zeb
