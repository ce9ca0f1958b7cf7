// Pairs the timeline's pictures (decode order, fields singly) with the frames
// a decoder outputs: a second field goes with its first field into one frame,
// and frames come out in display order.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/picture_timeline.h"

namespace velarin::test {

struct TOutputFrames {
  std::vector<int64_t> FrameOf;  // per picture, its frame's place in output order
  int64_t Count = 0;
};

TOutputFrames OutputFrames(const std::vector<TPictureRecord>& Pictures);

}  // namespace velarin::test
