// Shared by the timeline and HRD tests: small streams written unit by unit
// (an SPS, a PPS and slice headers with the order-count fields under test),
// and the timeline of a file built the way the CLI builds it, from a real
// indexer.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/mapper_feed.h"
#include "analysis/picture_timeline.h"
#include "bit_writer.h"
#include "fixtures.h"
#include "index/h264_mapper_thread.h"
#include "io/read_only_file.h"

namespace velarin::test {

struct TSpsFields {
  uint32_t pic_order_cnt_type = 0;
  uint32_t log2_max_poc_lsb = 4;
  uint32_t log2_max_frame_num = 4;
  // pic_order_cnt_type 1
  int32_t offset_for_non_ref_pic = 0;
  int32_t offset_for_top_to_bottom_field = 0;
  std::vector<int32_t> offset_for_ref_frame;
  bool frame_mbs_only = true;
  bool mbaff = false;
  // VUI timing; 0 leaves the VUI out.
  uint32_t num_units_in_tick = 0;
  uint32_t time_scale = 0;
  // One NAL HRD schedule (scales 0: BitRate = value << 6, CpbSize = value << 4)
  // with 24-bit delays; 0 leaves it out.
  uint32_t hrd_bit_rate_value = 0;
  uint32_t hrd_cpb_size_value = 0;
  bool hrd_cbr = false;
  bool low_delay_hrd = false;
};

inline std::vector<uint8_t> WriteSps(const TSpsFields& f) {
  TBitWriter w;
  w.u(8, 77).u(8, 0).u(8, 30).ue(0);
  w.ue(f.log2_max_frame_num - 4).ue(f.pic_order_cnt_type);
  if (f.pic_order_cnt_type == 0) w.ue(f.log2_max_poc_lsb - 4);
  if (f.pic_order_cnt_type == 1) {
    w.flag(false).se(f.offset_for_non_ref_pic).se(f.offset_for_top_to_bottom_field);
    w.ue(static_cast<uint32_t>(f.offset_for_ref_frame.size()));
    for (int32_t o : f.offset_for_ref_frame) w.se(o);
  }
  w.ue(4).flag(false).ue(1).ue(1).flag(f.frame_mbs_only);
  if (!f.frame_mbs_only) w.flag(f.mbaff);
  w.flag(true).flag(false);
  const bool vui = f.time_scale != 0 || f.num_units_in_tick != 0;
  w.flag(vui);
  if (vui) {
    w.flag(false).flag(false).flag(false).flag(false);  // aspect, overscan, video signal, chroma location
    w.flag(true).u(32, f.num_units_in_tick).u(32, f.time_scale).flag(true);
    const bool hrd = f.hrd_bit_rate_value != 0;
    w.flag(hrd);
    if (hrd) {
      w.ue(0).u(4, 0).u(4, 0).ue(f.hrd_bit_rate_value - 1).ue(f.hrd_cpb_size_value - 1).flag(f.hrd_cbr);
      w.u(5, 23).u(5, 23).u(5, 23).u(5, 24);
    }
    w.flag(false);  // VCL HRD
    if (hrd) w.flag(f.low_delay_hrd);
    w.flag(false).flag(false);  // pic_struct, bitstream restriction
  }
  return MakeNAL(0x67, w.trailing().data());
}

// pic_init_qp 26 + PicInitQpMinus26, CAVLC, deblocking control present.
inline std::vector<uint8_t> WritePps(bool BottomFieldPicOrderPresent, int32_t PicInitQpMinus26 = 0) {
  TBitWriter w;
  w.ue(0).ue(0).flag(false).flag(BottomFieldPicOrderPresent).ue(0).ue(0).ue(0).flag(false).u(2, 0);
  w.se(PicInitQpMinus26).se(0).se(0).flag(true).flag(false).flag(false);
  return MakeNAL(0x68, w.trailing().data());
}

enum TSliceKind { kSliceP = 0, kSliceB = 1, kSliceI = 2 };

struct TSliceFields {
  TSliceKind kind = kSliceP;
  bool idr = false;
  uint32_t nal_ref_idc = 2;
  uint32_t frame_num = 0;
  int field = 0;  // 0 frame, 1 top field, 2 bottom field
  uint32_t poc_lsb = 0;
  int32_t delta_bottom = 0;
  int32_t delta[2] = {0, 0};
  bool mmco5 = false;
  int32_t qp_delta = 0;
  uint32_t first_mb = 0;
  uint32_t padding = 0;    // bytes of slice data (0xAA, never escaped)
  uint32_t l0_active = 0;  // num_ref_idx_active_override_flag with this many list 0 entries (0: the PPS's)
  // ref_pic_list_modification of list 0: {modification_of_pic_nums_idc, value}.
  std::vector<std::pair<uint32_t, uint32_t>> l0_modification = {};
};

// A slice whose header fits the SPS and PPS above; a few bytes stand in for its data.
inline std::vector<uint8_t> WriteSlice(const TSpsFields& s, bool BottomFieldPicOrderPresent, const TSliceFields& f) {
  TBitWriter w;
  w.ue(f.first_mb).ue(static_cast<uint32_t>(f.kind) + 5).ue(0).u(static_cast<int>(s.log2_max_frame_num), f.frame_num);
  if (!s.frame_mbs_only) {
    w.flag(f.field != 0);
    if (f.field != 0) w.flag(f.field == 2);
  }
  if (f.idr) w.ue(0);
  if (s.pic_order_cnt_type == 0) {
    w.u(static_cast<int>(s.log2_max_poc_lsb), f.poc_lsb);
    if (BottomFieldPicOrderPresent && f.field == 0) w.se(f.delta_bottom);
  }
  if (s.pic_order_cnt_type == 1) {
    w.se(f.delta[0]);
    if (BottomFieldPicOrderPresent && f.field == 0) w.se(f.delta[1]);
  }
  if (f.kind == kSliceB) w.flag(true);
  if (f.kind != kSliceI) {
    w.flag(f.l0_active != 0);  // num_ref_idx_active_override_flag
    if (f.l0_active != 0) w.ue(f.l0_active - 1);
    if (f.l0_active != 0 && f.kind == kSliceB) w.ue(0);
    w.flag(!f.l0_modification.empty());  // ref_pic_list_modification_flag_l0
    for (const auto& [idc, value] : f.l0_modification) w.ue(idc).ue(value);
    if (!f.l0_modification.empty()) w.ue(3);
  }
  if (f.kind == kSliceB) w.flag(false);  // ref_pic_list_modification_flag_l1
  if (f.nal_ref_idc != 0) {
    if (f.idr) {
      w.flag(false).flag(false);
    } else if (f.mmco5) {
      w.flag(true).ue(5).ue(0);
    } else {
      w.flag(false);
    }
  }
  w.se(f.qp_delta).ue(1);  // slice_qp_delta, disable_deblocking_filter_idc
  w.u(8, 0xA5).u(8, 0x5A);
  for (uint32_t i = 0; i < f.padding; ++i) w.u(8, 0xAA);
  const uint8_t header = static_cast<uint8_t>((f.nal_ref_idc << 5) | (f.idr ? 5 : 1));
  return MakeNAL(header, w.trailing().data());
}

// SEI units for the HRD above: buffering_period and pic_timing.
inline std::vector<uint8_t> WriteBufferingPeriod(uint32_t InitialDelay, uint32_t InitialOffset) {
  TBitWriter w;
  w.ue(0).u(24, InitialDelay).u(24, InitialOffset).align_zero();
  std::vector<uint8_t> rbsp = {0, static_cast<uint8_t>(w.data().size())};
  rbsp.insert(rbsp.end(), w.data().begin(), w.data().end());
  rbsp.push_back(0x80);
  return MakeNAL(0x06, rbsp);
}
inline std::vector<uint8_t> WritePicTiming(uint32_t CpbRemovalDelay, uint32_t DpbOutputDelay) {
  TBitWriter w;
  w.u(24, CpbRemovalDelay).u(24, DpbOutputDelay).align_zero();
  std::vector<uint8_t> rbsp = {1, static_cast<uint8_t>(w.data().size())};
  rbsp.insert(rbsp.end(), w.data().begin(), w.data().end());
  rbsp.push_back(0x80);
  return MakeNAL(0x06, rbsp);
}

inline void Append(std::vector<uint8_t>& Stream, const std::vector<uint8_t>& Unit) {
  Stream.insert(Stream.end(), Unit.begin(), Unit.end());
}

// The finished timeline of a file, built while its indexer runs; Prepare
// sees the builder before it takes the first unit.
struct TTimelineRun {
  explicit TTimelineRun(const std::string& Path, const std::function<void(TPictureTimelineBuilder&)>& Prepare = {})
      : file(Path), builder(file) {
    if (Prepare) Prepare(builder);
    EXPECT_TRUE(mapper.SetH264MapperFile(Path, 0, 0)) << Path;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!builder.Ready() && std::chrono::steady_clock::now() < deadline) {
      const bool running = mapper.Running();
      UpdatePictureTimeline(builder, mapper);
      if (!running && !mapper.Finished()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(builder.Ready()) << Path;
  }
  const std::vector<TPictureRecord>& Pictures() const { return builder.Pictures(); }
  TReadOnlyFile file;
  TH264MapperThread mapper;
  TPictureTimelineBuilder builder;
};

}  // namespace velarin::test
