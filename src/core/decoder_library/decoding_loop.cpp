#include "decoder_library/decoding_loop.h"

#include <vector>

#include "decoder_library/zeb_val_avc.h"
#include "io/read_only_file.h"
#include "log.h"

namespace velarin {

TDecodingEnd RunDecodingLoop(Tzeb_val_avc_class& Binding, Tzeb_val_avc_class::TPictureSink Sink,
                             const TReadOnlyFile& File, const std::function<bool()>& Stop,
                             std::atomic<int64_t>& Decoded) {
  try {
    std::vector<uint8_t> buffer(kDecodingBufferSize);
    Decoded = 0;
    int64_t position = 0;
    bool endOfStream = false;
    bool tooLarge = false;
    Binding.SetPictureSink(std::move(Sink));
    const int64_t opened = File.Size();
    for (;;) {
      const int64_t size = File.Size();
      // Bytes that vanished would leave a decode that silently lacks pictures.
      if (size < opened) return TDecodingEnd::Shrunk;
      if (position + kDecodingChunkSize >= size) endOfStream = true;
      const int64_t read = File.ReadAt(position, buffer.data(), kDecodingChunkSize);
      if (read <= 0) {
        if (File.Size() < opened) return TDecodingEnd::Shrunk;
        Log("Error in TDecodingThread2.Execute - could not read filestream.");
        return TDecodingEnd::ReadFailed;
      }
      if (read < kDecodingChunkSize) Log("Error in TDecodingThread.Execute - not enough data in filestream.");
      uint8_t* start = buffer.data();
      int32_t remaining = static_cast<int32_t>(read);
      uint32_t consumed = 0;
      do {
        LongBool picture = 0;
        consumed = 0;
        if (Binding.AddPreviewData(start, remaining, endOfStream ? 1 : 0, consumed, picture) == kDecoderPictureTooLarge)
          tooLarge = true;
        // A decoder that claims more than it was given is held to what it was given.
        if (consumed > static_cast<uint32_t>(remaining)) consumed = static_cast<uint32_t>(remaining);
        position += consumed;
        Decoded += consumed;
        start += consumed;
        remaining -= static_cast<int32_t>(consumed);
      } while (consumed > 0 && remaining > 0 && !tooLarge);
      if (tooLarge) return TDecodingEnd::PictureTooLarge;
      if (endOfStream) return TDecodingEnd::Finished;
      if (Stop()) return TDecodingEnd::Cancelled;
      if (Decoded.load() >= size) return TDecodingEnd::Finished;
    }
  } catch (...) {
    Log("Error in TDecodingThread.Execute call...");
    return TDecodingEnd::Failed;
  }
}

}  // namespace velarin
