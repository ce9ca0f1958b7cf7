#include "checker/frame_size.h"

#include <algorithm>

namespace velarin {

TFrameMbs FrameSizeInMbs(const Tseq_parameter_set_data& s) {
  constexpr int64_t kLimit = int64_t{1} << 24;
  const int64_t width = std::clamp<int64_t>(s.PicWidthInMbs, 0, kLimit);
  const int64_t height =
      std::min((2 - int64_t{s.frame_mbs_only_flag != 0}) * (int64_t{s.pic_height_in_map_units_minus1} + 1), kLimit);
  return {width, height};
}

}  // namespace velarin
