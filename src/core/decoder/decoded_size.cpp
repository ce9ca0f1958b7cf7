#include "decoder/decoded_size.h"

#include <atomic>
#include <vector>

#include "bitstream/bit_stream4.h"
#include "bitstream/emulation_prevention.h"
#include "checker/frame_size.h"
#include "decoder_library/decoder_library_types.h"
#include "index/window_scanner.h"
#include "io/read_only_file.h"
#include "syntax/seq_parameter_set_data.h"

namespace velarin {
namespace {

constexpr int32_t kWindowBytes = 4194304;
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
  // The indexer's walk and its frame rule: a slice with first_mb_in_slice 0
  // begins a picture.
  class TPictureCount : public TUnitSink {
   public:
    TPictureCount(const TReadOnlyFile& File, const std::function<bool()>& Stop) : FFile(File), FStop(Stop) {}
    bool OnUnit(const TH264Map& Unit, uint8_t, const uint8_t*) override {
      if (FStop()) return false;
      if (IsSliceNALUnitType(Unit.NALUnitType) && Unit.FirstMBInSlice == 0) ++Pictures;
      if (Unit.NALUnitType == 7 && !HaveShape) HaveShape = ReadShape(FFile, Unit.Offset + Unit.NALByteIdx, Shape);
      return true;
    }
    int64_t Pictures = 0;
    bool HaveShape = false;
    TPictureShape Shape;

   private:
    const TReadOnlyFile& FFile;
    const std::function<bool()>& FStop;
  } count(File, Stop);
  const std::atomic<bool> never{false};
  TWindowScanner scanner(File, kWindowBytes, never);
  if (scanner.WalkForward(0, File.Size(), count) == TScanResult::Stopped) return -1;
  if (!count.HaveShape) return 0;
  const int64_t pictures = count.Shape.Fields ? (count.Pictures + 1) / 2 : count.Pictures;
  return pictures * count.Shape.Pixels * RawBytesPerPixel(FourCC);
}

}  // namespace velarin
