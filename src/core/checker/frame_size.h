// The frame size an SPS gives, in macroblocks, for the checks that compare
// with it.
#pragma once

#include <cstdint>

#include "syntax/seq_parameter_set_data.h"

namespace velarin {

struct TFrameMbs {
  int64_t Width;   // PicWidthInMbs
  int64_t Height;  // FrameHeightInMbs
};

// Each side limited to 2^24 macroblocks, so that products stay exact in 64
// bits whatever a damaged SPS holds; every level allows far less.
TFrameMbs FrameSizeInMbs(const Tseq_parameter_set_data& SPS);

}  // namespace velarin
