#include "stream/stream_model.h"

#include <memory>

#include "stream/read_sizes.h"

namespace velarin {
namespace {

bool IsBaseSlice(uint32_t Type) { return Type == 1 || Type == 2 || Type == 5; }

// A reader over the RBSP after the header byte.
bool PayloadReader(const uint8_t* Rbsp, int32_t Size, TBitStream4& Reader) {
  return Size >= 2 && Reader.SetData(Rbsp + 1, Size - 1) == S_OK;
}

}  // namespace

TUnitStep TStreamModel::Take(uint32_t NALUnitType, int64_t Offset, const TRbspRead& Read) {
  TUnitStep step;
  const uint32_t type = NALUnitType & 0x1F;
  if (IsBaseSlice(type)) {
    TakeSlice(Read, step);
    return step;
  }
  // Partitions B and C go with the slice of their partition A.
  if (type == 3 || type == 4) return step;
  step.Opening = FBoundary.TakeOther(type);
  if (type == 7) TakeSPS(Offset, Read);
  if (type == 8) TakePPS(Offset, Read);
  if (type == 15) TakeSubsetSPS(Read);
  return step;
}

void TStreamModel::TakeSPS(int64_t Offset, const TRbspRead& Read) {
  const uint8_t* rbsp = nullptr;
  int32_t size = 0;
  TBitStream4 reader;
  if (!Read(kParameterSetReadBytes, rbsp, size) || !PayloadReader(rbsp, size, reader)) return;
  TStoredSPS set{std::make_shared<Tseq_parameter_set_rbsp>(), std::vector<uint8_t>(rbsp + 1, rbsp + size), Offset};
  Parse_seq_parameter_set_rbsp(reader, *set.SPS);
  FSets.PutSPS(std::move(set));
}

void TStreamModel::TakePPS(int64_t Offset, const TRbspRead& Read) {
  const uint8_t* rbsp = nullptr;
  int32_t size = 0;
  TBitStream4 reader;
  if (!Read(kParameterSetReadBytes, rbsp, size) || !PayloadReader(rbsp, size, reader)) return;
  TBitStream4 peek = reader;
  const uint32_t ppsId = peek.Read_ue();
  const uint32_t spsId = peek.Read_ue();
  // A PPS of the non-base views and layers names a subset SPS: the base has no use for it.
  const TStoredSPS* sps = FSets.LatestSPS(spsId);
  if (ppsId >= TParameterSetStore::kPPSIds || sps == nullptr) return;
  const uint32_t chroma = sps->SPS->seq_parameter_set_data.chroma_format_idc;
  TStoredPPS set{std::make_shared<Tpic_parameter_set_rbsp>(), std::vector<uint8_t>(rbsp + 1, rbsp + size), Offset,
                 chroma};
  Parse_pic_parameter_set_rbsp(reader, chroma, *set.PPS);
  FSets.PutPPS(std::move(set));
}

void TStreamModel::TakeSubsetSPS(const TRbspRead& Read) {
  const uint8_t* rbsp = nullptr;
  int32_t size = 0;
  TBitStream4 reader;
  // seq_parameter_set_data( ) begins with profile_idc, the constraint flags and level_idc.
  if (!Read(kParameterSetReadBytes, rbsp, size) || size < 5 || !PayloadReader(rbsp, size, reader)) return;
  reader.ReadBitsDW(24);
  FSets.PutSubsetSPS(reader.Read_ue());
}

void TStreamModel::TakeSlice(const TRbspRead& Read, TUnitStep& Step) {
  TSliceContext& c = FSlice;
  c.Ids = TSliceIds{};
  c.Sets = TSliceSets{};
  c.Complete = c.Cut = false;
  c.HeaderBits = 0;
  const uint8_t* rbsp = nullptr;
  int32_t size = 0;
  TBitStream4 reader;
  Step.Slice = TSliceParse::Empty;
  const bool read = Read(kSliceHeaderFirstReadBytes, rbsp, size) && size >= 1;
  c.nal_ref_idc = read ? (rbsp[0] >> 5) & 3 : 0;
  c.nal_unit_type = read ? rbsp[0] & 0x1F : 0;
  if (read && PayloadReader(rbsp, size, reader)) {
    PeekSliceIds(reader, c.Ids);
    const bool idr = c.nal_unit_type == 5;
    const TSetLookup lookup = FSets.Activate(c.Ids.pic_parameter_set_id, idr, c.Sets);
    Step.Slice = lookup == TSetLookup::NoPPS   ? TSliceParse::NoPPS
                 : lookup == TSetLookup::NoSPS ? TSliceParse::NoSPS
                                               : TSliceParse::Parsed;
  }
  if (Step.Slice != TSliceParse::Parsed) {
    Step.AccessUnit = FBoundary.TakeSlice(false);
    return;
  }
  // Partition A's slice_id follows the header.
  auto parse = [&] {
    c.Complete = Parse_slice_header(reader, c.nal_unit_type, c.nal_ref_idc, c.Header, *c.Sets.PPS, *c.Sets.SPS);
    c.slice_id = c.nal_unit_type == 2 ? reader.Read_ue() : 0;
    c.Cut = reader.EndOfStream() || reader.RemainBits() < 0;
  };
  parse();
  // Only a header with long nested structures runs past the first read.
  const int32_t firstSize = size;
  if (c.Cut && Read(kSliceHeaderReadBytes, rbsp, size) && size > firstSize && PayloadReader(rbsp, size, reader)) parse();
  c.HeaderBits = 8 * (int64_t{1} + reader.ByteIndex()) + reader.BitsTaken();
  c.Key = SliceKeyOf(c.Header, c.nal_ref_idc, c.nal_unit_type == 5, c.Sets.SPS->seq_parameter_set_data);
  Step.Picture = FPictures.Take(c.Key, c.Header.first_mb_in_slice);
  Step.AccessUnit = FBoundary.TakeSlice(Step.Picture.NewPicture);
  c.Picture = FPictures.Pictures() - 1;
}

}  // namespace velarin
