// Bit rates of a picture timeline: over a sliding window of seconds ending at
// each picture's decode time, and over each GOP, beside the limits they are
// held against (the level's MaxBR and the HRD's bit_rate).
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/picture_timeline.h"

namespace velarin {

struct TBitratePoint {
  double Time;           // decode time of the picture, seconds (assumed 25 frames/s without timing)
  double WindowBitrate;  // bits/s of the pictures decoded in the window that ends here
  int64_t GOP;           // number of its GOP: a new one starts at each I or IDR frame or first field
  double GOPBitrate;     // bits/s of its whole GOP
};

struct TBitrateLimits {
  double MaxBR;        // of the level (NAL HRD factor: the rates count every byte), 0 when unknown
  double HrdBitRate;   // of the first NAL (else VCL) schedule, 0 without HRD
  bool AssumedTiming;  // the stream has no timing; the times assume 25 frames/s
};

std::vector<TBitratePoint> ComputeBitrates(const TPictureTimelineBuilder& Timeline, double WindowSeconds);
TBitrateLimits GetBitrateLimits(const TPictureTimelineBuilder& Timeline);

}  // namespace velarin
