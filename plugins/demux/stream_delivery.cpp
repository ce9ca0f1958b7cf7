/*
 * Reads the container packet by packet, hands the chosen stream's packets to the sink, and stops
 * at end of file, on abort, on a read error or when the sink refuses. A filter for H.264 is fed
 * one packet at a time, drained after each, and flushed with a null packet at the end.
 */
#include "stream_delivery.h"

#include <memory>

extern "C" {
#include <libavcodec/bsf.h>
}

namespace zeb_demux {
namespace {

struct TPacketFree {
  void operator()(AVPacket* Packet) const { av_packet_free(&Packet); }
};
struct TFilterFree {
  void operator()(AVBSFContext* Filter) const { av_bsf_free(&Filter); }
};
using TPacket = std::unique_ptr<AVPacket, TPacketFree>;
using TFilter = std::unique_ptr<AVBSFContext, TFilterFree>;

// Any failure returns an empty filter; owned frees a half-built one, and the caller turns empty
// into ReadError.
TFilter AnnexBFilter(const AVStream& Stream) {
  const AVBitStreamFilter* kind = av_bsf_get_by_name("h264_mp4toannexb");
  AVBSFContext* filter = nullptr;
  if (kind == nullptr || av_bsf_alloc(kind, &filter) < 0) return nullptr;
  TFilter owned(filter);
  if (avcodec_parameters_copy(filter->par_in, Stream.codecpar) < 0) return nullptr;
  filter->time_base_in = Stream.time_base;
  if (av_bsf_init(filter) < 0) return nullptr;
  return owned;
}

// Hands every packet the filter has ready to the sink.
bool Drain(AVBSFContext& Filter, AVPacket& Out, const TBlockSink& Sink, TDeliveryResult& Result) {
  for (;;) {
    const int got = av_bsf_receive_packet(&Filter, &Out);
    // EAGAIN means the filter wants more input and EOF that the flush is done; both end this drain
    // normally.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) {
      Result = TDeliveryResult::ReadError;
      return false;
    }
    const bool taken = Sink(Out.data, Out.size);
    av_packet_unref(&Out);
    if (!taken) {
      Result = TDeliveryResult::SinkFailed;
      return false;
    }
  }
}

}  // namespace

TDeliveryResult DeliverStream(TContainerReader& Reader, int Index, const TBlockSink& Sink,
                              const std::atomic<bool>& Abort) {
  AVFormatContext* context = Reader.Context();
  if (context == nullptr || Index < 0 || static_cast<unsigned>(Index) >= context->nb_streams)
    return TDeliveryResult::NoSuchStream;
  // Packets of the other streams are not even read where the format allows it.
  for (unsigned i = 0; i < context->nb_streams; ++i)
    context->streams[i]->discard = static_cast<int>(i) == Index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  const AVStream& stream = *context->streams[Index];
  TFilter filter;
  if (stream.codecpar->codec_id == AV_CODEC_ID_H264) {
    filter = AnnexBFilter(stream);
    if (!filter) return TDeliveryResult::ReadError;
  }
  TPacket packet(av_packet_alloc()), out(av_packet_alloc());
  if (!packet || !out) return TDeliveryResult::ReadError;

  TDeliveryResult result = TDeliveryResult::Complete;
  for (;;) {
    // Checked between packets; a read cut short by the interrupt callback also reports Aborted.
    if (Abort.load()) return TDeliveryResult::Aborted;
    const int read = av_read_frame(context, packet.get());
    if (read == AVERROR_EOF) break;
    if (read < 0) return Abort.load() ? TDeliveryResult::Aborted : TDeliveryResult::ReadError;
    if (packet->stream_index != Index) {
      av_packet_unref(packet.get());
      continue;
    }
    if (!filter) {
      const bool taken = Sink(packet->data, packet->size);
      av_packet_unref(packet.get());
      if (!taken) return TDeliveryResult::SinkFailed;
      continue;
    }
    // The filter takes the packet's reference whether or not it succeeds.
    if (av_bsf_send_packet(filter.get(), packet.get()) < 0) {
      av_packet_unref(packet.get());
      return TDeliveryResult::ReadError;
    }
    // Drain writes result only on failure, so it stays Complete while draining succeeds.
    if (!Drain(*filter, *out, Sink, result)) return result;
  }
  if (filter) {
    // The null packet ends the input, so the filter hands over whatever it still holds.
    av_bsf_send_packet(filter.get(), nullptr);
    if (!Drain(*filter, *out, Sink, result)) return result;
  }
  // A read that ended as EOF may still have left an I/O error on the byte stream; that makes the
  // result ReadError.
  return context->pb != nullptr && context->pb->error < 0 ? TDeliveryResult::ReadError : result;
}

}  // namespace zeb_demux
