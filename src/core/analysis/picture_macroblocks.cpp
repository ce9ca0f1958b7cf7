#include "analysis/picture_macroblocks.h"

#include <algorithm>

namespace velarin {
namespace {

// Places beyond the largest picture are no place: records from a damaged slice cannot make the grid huge.
constexpr int32_t kMaxPlaces = 139264 * 2;

}  // namespace

void TPictureMacroblocks::Clear() {
  FMacroblocks.clear();
  FByPlace.clear();
  FWidth = 0;
  FSliceOffsets.clear();
  FFieldPicture = false;
  FMbaff = false;
}

void TPictureMacroblocks::AddSlice(const TSliceData& Data, int64_t Offset, bool FieldPicture, bool Mbaff) {
  FFieldPicture = FieldPicture;
  FMbaff = Mbaff;
  // The grid's width is the widest row seen; a wider one lays the grid out again.
  int32_t width = FWidth;
  for (const TMacroblock& mb : Data.Macroblocks) width = std::max(width, mb.x + 1);
  if (width != FWidth) {
    FWidth = width;
    FByPlace.clear();
    for (size_t i = 0; i < FMacroblocks.size(); ++i) Place(FMacroblocks[i].Mb, i);
  }
  FMacroblocks.reserve(FMacroblocks.size() + Data.Macroblocks.size());
  for (const TMacroblock& mb : Data.Macroblocks) {
    // A redundant or repeated slice gives a place again: its first record stands.
    if (At(mb.x, mb.y) != nullptr || !Place(mb, FMacroblocks.size())) continue;
    FMacroblocks.push_back({mb, Slices(), Offset});
  }
  FSliceOffsets.push_back(Offset);
}

bool TPictureMacroblocks::HasSlice(int64_t Offset) const {
  return std::find(FSliceOffsets.begin(), FSliceOffsets.end(), Offset) != FSliceOffsets.end();
}

void TPictureMacroblocks::AddSlice(const TSliceMacroblocks& Slice) {
  const bool field = Slice.Slice->Header.field_pic_flag != 0;
  const bool mbaff = !field && Slice.Slice->Sets.SPS->seq_parameter_set_data.mb_adaptive_frame_field_flag != 0;
  AddSlice(*Slice.Data, Slice.Offset, field, mbaff);
}

bool TPictureMacroblocks::Place(const TMacroblock& Mb, size_t Index) {
  if (Mb.x < 0 || Mb.y < 0 || Mb.x >= FWidth) return false;
  const int64_t at = static_cast<int64_t>(Mb.y) * FWidth + Mb.x;
  if (at >= kMaxPlaces) return false;
  if (static_cast<size_t>(at) >= FByPlace.size()) FByPlace.resize(static_cast<size_t>(at) + 1, 0);
  FByPlace[static_cast<size_t>(at)] = static_cast<uint32_t>(Index + 1);
  return true;
}

const TPlacedMacroblock* TPictureMacroblocks::At(int32_t MbX, int32_t MbY) const {
  if (MbX < 0 || MbY < 0 || MbX >= FWidth) return nullptr;
  const size_t at = static_cast<size_t>(MbY) * static_cast<size_t>(FWidth) + static_cast<size_t>(MbX);
  return at < FByPlace.size() && FByPlace[at] != 0 ? &FMacroblocks[FByPlace[at] - 1] : nullptr;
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
