/*
 * Builds H.264 NAL units bit by bit with TBitWriter. A four-bit frame_num and POC type 2 in the
 * SPS shape the slice header IdrSlice writes.
 */
#include "decode_fixtures.h"

#include "bit_writer.h"

namespace velarin::test {

std::vector<uint8_t> ParameterSets(uint32_t WidthMbs, uint32_t HeightMbs) {
  TBitWriter sps;
  sps.u(8, 66).u(8, 0).u(8, 62).ue(0);  // Baseline, level 6.2, id 0
  sps.ue(0).ue(2).ue(1).flag(false);    // log2_max_frame_num 4, POC type 2, one reference frame
  // frame_mbs_only 1, direct_8x8_inference 1, no cropping, no VUI.
  sps.ue(WidthMbs - 1).ue(HeightMbs - 1).flag(true).flag(true).flag(false).flag(false).trailing();
  TBitWriter pps;
  // CAVLC, one slice group, one default reference each list, no weighted prediction.
  pps.ue(0).ue(0).flag(false).flag(false).ue(0).ue(0).ue(0).flag(false).u(2, 0);
  // QP and chroma offsets 0, deblocking control present, which makes the slice carry
  // disable_deblocking_filter_idc.
  pps.se(0).se(0).se(0).flag(true).flag(false).flag(false).trailing();
  std::vector<uint8_t> bytes = MakeNAL(0x67, sps.data());
  const std::vector<uint8_t> second = MakeNAL(0x68, pps.data());
  bytes.insert(bytes.end(), second.begin(), second.end());
  return bytes;
}

std::vector<uint8_t> IdrSlice(size_t Noise) {
  TBitWriter slice;
  slice.ue(0).ue(7).ue(0).u(4, 0).ue(0);  // first_mb_in_slice 0, I slice, PPS 0, frame_num 0, idr_pic_id 0
  // Two dec_ref_pic_marking flags for the IDR, slice_qp_delta 0, deblocking disabled (idc 1).
  slice.flag(false).flag(false).se(0).ue(1);
  for (size_t i = 0; i < Noise; ++i) slice.u(8, static_cast<uint8_t>(0x5A ^ (i * 31)));
  slice.trailing();
  return MakeNAL(0x65, slice.data());
}

std::vector<uint8_t> AccessUnitDelimiters(size_t Count) {
  std::vector<uint8_t> bytes;
  bytes.reserve(Count * 6);
  // Type 9 header, then primary_pic_type 7 and the stop bit in 0xF0.
  for (size_t i = 0; i < Count; ++i) bytes.insert(bytes.end(), {0, 0, 0, 1, 0x09, 0xF0});
  return bytes;
}

}  // namespace velarin::test
