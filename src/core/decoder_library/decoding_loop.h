// The loop of the decoding thread: the whole stream file goes to the decoder
// library in chunks of at most 1 MiB, and the read position follows what the
// decoder consumed, so bytes it left are read again with the next chunk.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "decoder_library/zeb_val_avc.h"

namespace velarin {

class TReadOnlyFile;

constexpr int32_t kDecodingChunkSize = 1048576;
constexpr int32_t kDecodingBufferSize = 5242880;

enum class TDecodingEnd {
  Finished,         // the end of the stream (or the end-of-stream chunk) was reached
  Cancelled,        // Stop ended the loop after a chunk
  ReadFailed,       // a read gave nothing; logged
  Shrunk,           // the file became shorter than it was when the loop began
  PictureTooLarge,  // the library refused pictures beyond the largest level
  Failed,           // an exception; logged
};

// Makes Sink the receiver of the binding's pictures, then feeds File from its
// start. Decoded counts the bytes the decoder consumed (64-bit, so files over
// 2 GiB go to their end); Stop, when true, ends the loop after its chunk.
TDecodingEnd RunDecodingLoop(Tzeb_val_avc_class& Binding, Tzeb_val_avc_class::TPictureSink Sink,
                             const TReadOnlyFile& File, const std::function<bool()>& Stop,
                             std::atomic<int64_t>& Decoded);

}  // namespace velarin
