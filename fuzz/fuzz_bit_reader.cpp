// Random bytes through the bit reader: the input's first bytes choose a
// sequence of Exp-Golomb reads, more_rbsp_data tests, wide reads and
// alignments over the rest. The reader must stay inside the data plus its four
// guard bytes and keep its position fields consistent.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bitstream/bit_stream4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t ops = std::min<size_t>(data[0], size - 1);
  const uint8_t* script = data + 1;
  const uint8_t* payload = data + 1 + ops;
  const size_t payload_size = size - 1 - ops;
  // An exact-size copy with the guard bytes, so any read past them is caught.
  std::vector<uint8_t> buffer(payload_size + velarin::kBitStreamGuardBytes, 0);
  if (payload_size > 0) std::memcpy(buffer.data(), payload, payload_size);

  velarin::TBitStream4 reader;
  if (reader.SetData(buffer.data(), static_cast<int32_t>(payload_size)) != velarin::S_OK) return 0;
  for (size_t i = 0; i < ops; ++i) {
    const uint8_t op = script[i];
    switch (op % 6) {
      case 0:
        reader.Read_ue();
        break;
      case 1:
        reader.Read_se();
        break;
      case 2:
        reader.more_rbsp_data();
        break;
      case 3:
        reader.ReadUpTo32BitsDW((op / 6) % 33);
        break;
      case 4:
        reader.ReadBitsAlignToByte();
        break;
      case 5:
        reader.ReadBitsDW((op / 6) % 26);
        break;
    }
    const int64_t consumed = 8 * static_cast<int64_t>(reader.ByteIndex()) + reader.BitsTaken();
    if (reader.RemainBits() != 8 * static_cast<int64_t>(payload_size) - consumed) std::abort();
    if (reader.BitsTaken() < 0 || reader.BitsTaken() > 7) std::abort();
    if (reader.NextByte() != buffer.data() + reader.ByteIndex()) std::abort();
  }
  return 0;
}
