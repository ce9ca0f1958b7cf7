#include "slice_data/slice_group_map.h"

#include <algorithm>

namespace velarin {

namespace {

struct TMapInput {
  const Tpic_parameter_set_rbsp& PPS;
  int32_t Width;   // PicWidthInMbs
  int32_t Height;  // PicHeightInMapUnits
  int32_t Size;    // PicSizeInMapUnits
  int32_t Groups;
  int32_t UnitsInGroup0;  // MapUnitsInSliceGroup0
  int32_t Direction;      // slice_group_change_direction_flag
};

void Interleaved(const TMapInput& In, std::vector<uint8_t>& Map) {
  int64_t i = 0;
  do {
    for (int32_t group = 0; group < In.Groups && i < In.Size; ++group) {
      const int64_t run = int64_t{In.PPS.run_length_minus1[group]} + 1;
      for (int64_t j = 0; j < run && i + j < In.Size; ++j) Map[i + j] = static_cast<uint8_t>(group);
      i += run;
    }
  } while (i < In.Size);
}

void Dispersed(const TMapInput& In, std::vector<uint8_t>& Map) {
  for (int32_t i = 0; i < In.Size; ++i)
    Map[i] = static_cast<uint8_t>(((i % In.Width) + (((i / In.Width) * In.Groups) / 2)) % In.Groups);
}

void Foreground(const TMapInput& In, std::vector<uint8_t>& Map) {
  std::fill(Map.begin(), Map.end(), static_cast<uint8_t>(In.Groups - 1));
  for (int32_t group = In.Groups - 2; group >= 0; --group) {
    const int32_t top = static_cast<int32_t>(In.PPS.top_left[group] / In.Width);
    const int32_t left = static_cast<int32_t>(In.PPS.top_left[group] % In.Width);
    const int32_t bottom = static_cast<int32_t>(In.PPS.bottom_right[group] / In.Width);
    const int32_t right = static_cast<int32_t>(In.PPS.bottom_right[group] % In.Width);
    for (int32_t y = top; y <= bottom && y < In.Height; ++y)
      for (int32_t x = left; x <= right; ++x) Map[y * In.Width + x] = static_cast<uint8_t>(group);
  }
}

void BoxOut(const TMapInput& In, std::vector<uint8_t>& Map) {
  std::fill(Map.begin(), Map.end(), uint8_t{1});
  const int32_t d = In.Direction;
  int32_t x = (In.Width - d) / 2;
  int32_t y = (In.Height - d) / 2;
  int32_t leftBound = x, topBound = y, rightBound = x, bottomBound = y;
  int32_t xDir = d - 1, yDir = d;
  for (int32_t k = 0; k < In.UnitsInGroup0;) {
    const bool vacant = Map[y * In.Width + x] == 1;
    if (vacant) Map[y * In.Width + x] = 0;
    if (xDir == -1 && x == leftBound) {
      leftBound = std::max(leftBound - 1, 0);
      x = leftBound;
      xDir = 0;
      yDir = 2 * d - 1;
    } else if (xDir == 1 && x == rightBound) {
      rightBound = std::min(rightBound + 1, In.Width - 1);
      x = rightBound;
      xDir = 0;
      yDir = 1 - 2 * d;
    } else if (yDir == -1 && y == topBound) {
      topBound = std::max(topBound - 1, 0);
      y = topBound;
      xDir = 1 - 2 * d;
      yDir = 0;
    } else if (yDir == 1 && y == bottomBound) {
      bottomBound = std::min(bottomBound + 1, In.Height - 1);
      y = bottomBound;
      xDir = 2 * d - 1;
      yDir = 0;
    } else {
      x += xDir;
      y += yDir;
    }
    k += vacant ? 1 : 0;
  }
}

int32_t UpperLeftGroupSize(const TMapInput& In) {
  return In.Direction != 0 ? In.Size - In.UnitsInGroup0 : In.UnitsInGroup0;
}

void RasterScan(const TMapInput& In, std::vector<uint8_t>& Map) {
  const int32_t upperLeft = UpperLeftGroupSize(In);
  for (int32_t i = 0; i < In.Size; ++i)
    Map[i] = static_cast<uint8_t>(i < upperLeft ? In.Direction : 1 - In.Direction);
}

void Wipe(const TMapInput& In, std::vector<uint8_t>& Map) {
  const int32_t upperLeft = UpperLeftGroupSize(In);
  int32_t k = 0;
  for (int32_t j = 0; j < In.Width; ++j)
    for (int32_t i = 0; i < In.Height; ++i)
      Map[i * In.Width + j] = static_cast<uint8_t>(k++ < upperLeft ? In.Direction : 1 - In.Direction);
}

void Explicit(const TMapInput& In, std::vector<uint8_t>& Map) {
  const int32_t given = std::min<int64_t>(In.PPS.pic_size_in_map_units_minus1 + 1, kMaxSliceGroupIds);
  for (int32_t i = 0; i < In.Size; ++i)
    Map[i] = i < given ? static_cast<uint8_t>(std::min<uint32_t>(In.PPS.slice_group_id[i], In.Groups - 1)) : 0;
}

using TMapMaker = void (*)(const TMapInput&, std::vector<uint8_t>&);
constexpr TMapMaker kMapMakers[] = {Interleaved, Dispersed, Foreground, BoxOut, RasterScan, Wipe, Explicit};

}  // namespace

void TSliceGroupMap::Build(const Tseq_parameter_set_rbsp& SPS, const Tpic_parameter_set_rbsp& PPS,
                           const Tslice_header& Header) {
  const Tseq_parameter_set_data& s = SPS.seq_parameter_set_data;
  const int32_t width = s.PicWidthInMbs;
  const int32_t frameHeightInMbs = (2 - static_cast<int32_t>(s.frame_mbs_only_flag)) * s.PicHeightInMapUnits;
  const int32_t picHeightInMbs = Header.field_pic_flag != 0 ? frameHeightInMbs / 2 : frameHeightInMbs;
  FPicSizeInMbs = width * picHeightInMbs;
  FMbToSliceGroup.clear();
  if (PPS.num_slice_groups_minus1 == 0 || PPS.slice_group_map_type > 6) return;

  TMapInput in{PPS,
               width,
               s.PicHeightInMapUnits,
               s.PicSizeInMapUnits,
               static_cast<int32_t>(PPS.num_slice_groups_minus1) + 1,
               static_cast<int32_t>(std::min<int64_t>(
                   int64_t{Header.slice_group_change_cycle} * PPS.SliceGroupChangeRate, s.PicSizeInMapUnits)),
               static_cast<int32_t>(PPS.slice_group_change_direction_flag)};
  std::vector<uint8_t> units(static_cast<size_t>(in.Size), 0);
  kMapMakers[PPS.slice_group_map_type](in, units);

  const bool mbaff = s.mb_adaptive_frame_field_flag != 0 && Header.field_pic_flag == 0;
  FMbToSliceGroup.resize(static_cast<size_t>(FPicSizeInMbs));
  for (int32_t i = 0; i < FPicSizeInMbs; ++i) {
    int32_t unit = i;
    if (s.frame_mbs_only_flag == 0 && Header.field_pic_flag == 0)
      unit = mbaff ? i / 2 : (i / (2 * width)) * width + i % width;
    FMbToSliceGroup[i] = unit < in.Size ? units[unit] : 0;
  }
}

int32_t TSliceGroupMap::Next(int32_t n) const {
  int32_t i = n + 1;
  if (FMbToSliceGroup.empty()) return i;
  while (i < FPicSizeInMbs && FMbToSliceGroup[i] != FMbToSliceGroup[n]) ++i;
  return i;
}

}  // namespace velarin
