// The loop of the decoding thread: the whole stream file goes to the decoder
// library in chunks of at most 1 MiB, and the read position follows what the
// decoder consumed, so bytes it left are read again with the next chunk.
#pragma once

#include <atomic>
#include <cstdint>

#include "decoder/decoder_library_types.h"

namespace velarin {

class TReadOnlyFile;
class Tzeb_val_avc_class;

constexpr int32_t kDecodingChunkSize = 1048576;
constexpr int32_t kDecodingBufferSize = 5242880;

enum class TDecodingEnd {
  Finished,    // the end of the stream (or the end-of-stream chunk) was reached
  Cancelled,   // the cancel flag stopped the loop after a chunk
  ReadFailed,  // a read gave nothing; logged
  Failed,      // an exception; logged
};

// Registers SendData with the binding, then feeds File from its start.
// Decoded counts the bytes the decoder consumed (64-bit, so files over 2 GiB
// go to their end); Cancel, when non-zero, stops the loop after its chunk.
TDecodingEnd RunDecodingLoop(Tzeb_val_avc_class& Binding, TSendDataFunc SendData, const TReadOnlyFile& File,
                             const std::atomic<int32_t>& Cancel, std::atomic<int64_t>& Decoded);

}  // namespace velarin
