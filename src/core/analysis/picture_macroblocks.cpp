#include "analysis/picture_macroblocks.h"

#include <algorithm>

namespace velarin {
namespace {

int64_t PlaceKey(int32_t MbX, int32_t MbY) { return (static_cast<int64_t>(MbY) << 32) | static_cast<uint32_t>(MbX); }

}  // namespace

void TPictureMacroblocks::Clear() {
  FMacroblocks.clear();
  FByPlace.clear();
  FSlices = 0;
  FFieldPicture = false;
  FMbaff = false;
}

void TPictureMacroblocks::AddSlice(const TSliceData& Data, int64_t Offset, bool FieldPicture, bool Mbaff) {
  FFieldPicture = FieldPicture;
  FMbaff = Mbaff;
  for (const TMacroblock& mb : Data.Macroblocks) {
    // A redundant or repeated slice gives a place again: its first record stands.
    if (!FByPlace.emplace(PlaceKey(mb.x, mb.y), FMacroblocks.size()).second) continue;
    FMacroblocks.push_back({mb, FSlices, Offset});
  }
  ++FSlices;
}

void TPictureMacroblocks::AddSlice(const TSliceMacroblocks& Slice) {
  const bool field = Slice.Slice->Header.field_pic_flag != 0;
  const bool mbaff = !field && Slice.Slice->Sets.SPS->seq_parameter_set_data.mb_adaptive_frame_field_flag != 0;
  AddSlice(*Slice.Data, Slice.Offset, field, mbaff);
}

const TPlacedMacroblock* TPictureMacroblocks::At(int32_t MbX, int32_t MbY) const {
  const auto found = FByPlace.find(PlaceKey(MbX, MbY));
  return found == FByPlace.end() ? nullptr : &FMacroblocks[found->second];
}

int32_t BlockRefIdx(const TMacroblock& Mb, int List, int X, int Y) {
  if (IsIntra(Mb.mb_type) || List < 0 || List > 1) return -1;
  if (Mb.mb_type == TMbType::P_Skip || Mb.mb_type == TMbType::P_8x8ref0) return 0;
  if (Mb.mb_type == TMbType::B_Skip || Mb.mb_type == TMbType::B_Direct_16x16) return -1;
  const int quadrant = (std::clamp(Y, 0, 15) / 8) * 2 + std::clamp(X, 0, 15) / 8;
  if (MbTypeInfo(Mb.mb_type).NumMbPart == 4 && SubMbTypeInfo(Mb.sub_mb_type[quadrant]).Pred == TPredMode::Direct)
    return -1;
  // Not in the data with one active reference: it is then 0.
  return std::max<int32_t>(Mb.ref_idx[List][quadrant], 0);
}

}  // namespace velarin
