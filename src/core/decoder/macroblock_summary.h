// What the picture view says of one macroblock under the pointer, and of the
// whole picture in its panel, from the records and the decoder's vectors.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "decoder/picture_overlays.h"

namespace velarin {

// Address, place, type, sub types, QP, cbp and bits, then per block and
// list the reference index and vector, one line each.
std::string MacroblockSummary(const TPictureMacroblocks& Macroblocks, const TPlacedMacroblock& Placed,
                              const std::vector<TMotionVectorBlock>& Vectors);

struct TPictureStatistics {
  std::array<int32_t, static_cast<size_t>(TMbKind::Count)> Kinds{};
  int32_t QpMin = 0;
  int32_t QpMax = 0;
  double QpAverage = 0;
  int64_t IntraBits = 0;
  int64_t InterBits = 0;
  int64_t SkipBits = 0;
};
TPictureStatistics PictureStatistics(const TPictureMacroblocks& Macroblocks);
// The panel's text: counts by kind, QP and bits by kind, one line each.
std::string PictureStatisticsText(const TPictureStatistics& Statistics);

}  // namespace velarin
