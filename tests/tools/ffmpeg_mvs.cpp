// velarin-ffmpeg-mvs FILE: the motion vectors FFmpeg's H.264 decoder exports
// for an elementary stream, decoded on one thread with flags2 +export_mvs, as
// CSV rows "picture,list,x,y,w,h,mv_x,mv_y": the reference the mvs command is
// compared with. Linked to libavformat and libavcodec directly, without the
// decoder library or anything of the analyser.
//
// Frames leave the decoder in output order. Each packet the raw H.264 demuxer
// gives holds one coded picture (a frame, or one field), in decode order, and
// the decoder stamps a frame with the pts of the packet its picture began in:
// packets numbered in decode order so tag each frame with its picture's
// decode order, which is the timeline's numbering as long as every coded
// picture is a frame (a field pair would come out once, under its first
// field's number).
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/motion_vector.h>
}

namespace {

void PrintVectors(const AVFrame& Frame) {
  const AVFrameSideData* data = av_frame_get_side_data(&Frame, AV_FRAME_DATA_MOTION_VECTORS);
  if (data == nullptr) return;
  const auto* vectors = reinterpret_cast<const AVMotionVector*>(data->data);
  for (size_t i = 0; i < data->size / sizeof(AVMotionVector); ++i) {
    const AVMotionVector& v = vectors[i];
    // dst_x, dst_y are the block's centre; the motion in 1/motion_scale samples.
    std::printf("%lld,%d,%d,%d,%d,%d,%d,%d\n", static_cast<long long>(Frame.pts), v.source > 0 ? 1 : 0,
                v.dst_x - v.w / 2, v.dst_y - v.h / 2, v.w, v.h, v.motion_x * 4 / v.motion_scale,
                v.motion_y * 4 / v.motion_scale);
  }
}

int Receive(AVCodecContext* Codec, AVFrame* Frame) {
  for (;;) {
    const int result = avcodec_receive_frame(Codec, Frame);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
    if (result < 0) return result;
    PrintVectors(*Frame);
    av_frame_unref(Frame);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velarin-ffmpeg-mvs FILE\n");
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, argv[1], av_find_input_format("h264"), nullptr) < 0) return 1;
  const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  AVDictionary* options = nullptr;
  av_dict_set(&options, "threads", "1", 0);
  av_dict_set(&options, "flags2", "+export_mvs", 0);
  // Without it a stream whose SPS does not bound its reordering has pictures
  // output early and the ones behind them in output order dropped.
  av_dict_set(&options, "strict", "strict", 0);
  if (avcodec_open2(codec, decoder, &options) < 0) return 1;
  av_dict_free(&options);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int64_t number = 0;
  int status = 0;
  while (status >= 0 && av_read_frame(format, packet) >= 0) {
    packet->pts = number++;
    packet->dts = AV_NOPTS_VALUE;
    // A picture the decoder refuses is damage; the comparison shows it as missing vectors.
    avcodec_send_packet(codec, packet);
    status = Receive(codec, frame);
    av_packet_unref(packet);
  }
  avcodec_send_packet(codec, nullptr);
  if (status >= 0) status = Receive(codec, frame);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return status < 0 ? 1 : 0;
}
