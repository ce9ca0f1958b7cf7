#include "decoder/decoded_size.h"

#include <algorithm>
#include <vector>

#include "bitstream/bit_stream4.h"
#include "bitstream/emulation_prevention.h"
#include "bitstream/start_code.h"
#include "checker/frame_size.h"
#include "decoder/decoder_library_types.h"
#include "io/read_only_file.h"
#include "syntax/seq_parameter_set_data.h"

namespace velarin {
namespace {

constexpr int64_t kBlock = 1 << 20;
constexpr int32_t kSPSBytes = 4096;  // far more than any SPS up to its frame size needs

struct TPictureShape {
  int64_t Pixels = 0;
  bool Fields = false;
};

// The coded picture (before cropping) of the SPS unit whose header byte is at Offset.
bool ReadShape(const TReadOnlyFile& File, int64_t Offset, TPictureShape& Shape) {
  std::vector<uint8_t> raw(kSPSBytes);
  const int64_t read = File.ReadAt(Offset + 1, raw.data(), kSPSBytes);
  if (read <= 0) return false;
  std::vector<uint8_t> rbsp(static_cast<size_t>(read) + kBitStreamGuardBytes);
  const int32_t size = RemoveEmulationPreventionBytes(raw.data(), static_cast<int32_t>(read), rbsp.data());
  TBitStream4 reader;
  if (reader.SetData(rbsp.data(), size) != S_OK) return false;
  Tseq_parameter_set_data sps{};
  if (!Parse_seq_parameter_set_data(reader, sps)) return false;
  const TFrameMbs mbs = FrameSizeInMbs(sps);
  if (mbs.Width * mbs.Height > kDecoderMaxFrameMbs) return false;
  Shape.Pixels = mbs.Width * 16 * mbs.Height * 16;
  Shape.Fields = sps.frame_mbs_only_flag == 0;
  return true;
}

}  // namespace

int32_t RawBytesPerPixel(uint32_t FourCC) { return FourCC == kFourCCYUY2 ? 2 : 4; }

int64_t EstimateDecodedBytes(const TReadOnlyFile& File, uint32_t FourCC, const std::function<bool()>& Stop) {
  std::vector<uint8_t> buffer(static_cast<size_t>(kBlock) + 8);
  TPictureShape shape;
  bool haveShape = false;
  int64_t pictures = 0;
  const int64_t size = File.Size();
  // Blocks overlap by a start code and two bytes, so no unit head is missed or seen twice.
  for (int64_t from = 0; from < size; from += kBlock) {
    if (Stop()) return -1;
    const int64_t read = File.ReadAt(from, buffer.data(), std::min<int64_t>(kBlock + 6, size - from));
    if (read <= 0) break;
    for (int64_t at = FindStartCode(buffer.data(), read, 0); at >= 0 && at < kBlock;) {
      const int length = StartCodeLength(buffer.data() + at, read - at);
      if (at + length + 1 >= read) break;
      const int type = buffer[at + length] & 0x1F;
      if ((type == 1 || type == 5) && (buffer[at + length + 1] & 0x80) != 0) ++pictures;
      if (type == 7 && !haveShape) haveShape = ReadShape(File, from + at + length, shape);
      at = FindStartCode(buffer.data(), read, at + length);
    }
  }
  if (!haveShape) return 0;
  if (shape.Fields) pictures = (pictures + 1) / 2;
  return pictures * shape.Pixels * RawBytesPerPixel(FourCC);
}

}  // namespace velarin
