// Delivers the packets of one stream of an open container in file order.
// H.264 goes through h264_mp4toannexb, so length-prefixed samples (MP4, MOV,
// MKV...) arrive as an Annex B byte stream with the parameter sets in front of
// key frames, while Annex B sources pass through unchanged.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "container_reader.h"

namespace zeb_demux {

enum class TDeliveryResult : int32_t {
  Complete = 0,
  Aborted = 1,
  ReadError = 2,   // the container ends or breaks before its stream does
  SinkFailed = 3,  // the receiver refused a block
  NoSuchStream = 4,
};

// Takes one block; false stops the delivery.
using TBlockSink = std::function<bool(const uint8_t* Data, int32_t Size)>;

TDeliveryResult DeliverStream(TContainerReader& Reader, int Index, const TBlockSink& Sink,
                              const std::atomic<bool>& Abort);

}  // namespace zeb_demux
