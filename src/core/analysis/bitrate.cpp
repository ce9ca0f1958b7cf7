#include "analysis/bitrate.h"

#include <algorithm>

#include "analysis/hrd_model.h"
#include "analysis/level_limits.h"

namespace velarin {
namespace {

constexpr double kAssumedTick = 1.0 / 50;

}  // namespace

std::vector<TBitratePoint> ComputeBitrates(const TPictureTimelineBuilder& Timeline, double WindowSeconds) {
  const auto& pictures = Timeline.Pictures();
  std::vector<TBitratePoint> points(pictures.size());
  if (pictures.empty() || !(WindowSeconds > 0)) return points;
  const double tick = Timeline.Timing().Tick > 0 ? Timeline.Timing().Tick : kAssumedTick;
  const bool timed = HasTime(pictures[0].Dts);
  std::vector<double> duration(pictures.size());
  double next = 0;
  for (size_t n = 0; n < pictures.size(); ++n) {
    duration[n] = IsField(pictures[n].Structure) ? tick : 2 * tick;
    points[n].Time = timed && HasTime(pictures[n].Dts) ? pictures[n].Dts : next;
    next = points[n].Time + duration[n];
  }
  // The window (t - WindowSeconds, t]; at the start only the time elapsed so far.
  size_t first = 0;
  double bits = 0;
  for (size_t n = 0; n < pictures.size(); ++n) {
    bits += static_cast<double>(pictures[n].Size) * 8;
    while (first < n && points[first].Time <= points[n].Time - WindowSeconds) {
      bits -= static_cast<double>(pictures[first].Size) * 8;
      ++first;
    }
    const double span = std::min(WindowSeconds, points[n].Time - points[0].Time + duration[n]);
    points[n].WindowBitrate = span > 0 ? bits / span : 0;
  }
  int64_t gop = -1;
  size_t gopStart = 0;
  const auto closeGOP = [&](size_t end) {
    double gopBits = 0, gopTime = 0;
    for (size_t i = gopStart; i < end; ++i) {
      gopBits += static_cast<double>(pictures[i].Size) * 8;
      gopTime += duration[i];
    }
    for (size_t i = gopStart; i < end; ++i) points[i].GOPBitrate = gopTime > 0 ? gopBits / gopTime : 0;
  };
  for (size_t n = 0; n < pictures.size(); ++n) {
    const bool intra = pictures[n].IDR || pictures[n].SliceTypes == 1;
    if ((intra && !pictures[n].SecondField) || gop < 0) {
      if (gop >= 0) closeGOP(n);
      ++gop;
      gopStart = n;
    }
    points[n].GOP = gop;
  }
  closeGOP(pictures.size());
  return points;
}

TBitrateLimits GetBitrateLimits(const TPictureTimelineBuilder& Timeline) {
  const TStreamTiming& timing = Timeline.Timing();
  TBitrateLimits limits{0, 0, timing.Tick <= 0};
  const TLevelLimits level = GetLevelLimits(timing.profile_idc, timing.level_idc, timing.constraint_set3_flag);
  if (timing.Known && level.Known) limits.MaxBR = static_cast<double>(level.MaxBRNal);
  for (const THrdSchedule& s : GetHrdSchedules(Timeline))
    if (!s.Assumed) {
      limits.HrdBitRate = s.BitRate;
      break;
    }
  return limits;
}

}  // namespace velarin
