#include "analysis/hrd_model.h"

#include <algorithm>
#include <cmath>

#include "analysis/level_limits.h"
#include "syntax/seq_parameter_set_data.h"

namespace velarin {
namespace {

constexpr double k90kHz = 90000.0;
// Without timing in the stream the assumed model runs at 25 frames a second.
constexpr double kAssumedTick = 1.0 / 50;
// Times compared in seconds: what double arithmetic on ticks may leave over.
constexpr double kTolerance = 1e-9;

const TBufferingPeriodRecord* FirstBufferingPeriod(const TPictureTimelineBuilder& Timeline) {
  for (const TBufferingPeriodRecord& bp : Timeline.BufferingPeriods())
    if (bp.Picture >= 0) return &bp;
  return nullptr;
}

uint32_t InitialDelay(const TBufferingPeriodRecord& BP, const THrdSchedule& Schedule) {
  return Schedule.Nal ? BP.InitialDelayNal[Schedule.SchedSelIdx] : BP.InitialDelayVcl[Schedule.SchedSelIdx];
}
uint32_t InitialOffset(const TBufferingPeriodRecord& BP, const THrdSchedule& Schedule) {
  return Schedule.Nal ? BP.InitialOffsetNal[Schedule.SchedSelIdx] : BP.InitialOffsetVcl[Schedule.SchedSelIdx];
}

// t_r(n) of every picture: the stream's removal times moved to this
// schedule's initial delay, or one picture period after the other when the
// stream has none.
std::vector<double> RemovalTimes(const TPictureTimelineBuilder& Timeline, const THrdSchedule& Schedule,
                                 double FirstRemoval) {
  const auto& pictures = Timeline.Pictures();
  std::vector<double> removal(pictures.size());
  const bool timed = !pictures.empty() && HasTime(pictures[0].Dts);
  double next = FirstRemoval;
  for (size_t n = 0; n < pictures.size(); ++n) {
    const TPictureRecord& p = pictures[n];
    removal[n] = timed && HasTime(p.Dts) ? FirstRemoval + (p.Dts - pictures[0].Dts) : next;
    next = removal[n] + (IsField(p.Structure) ? Schedule.DefaultTick : 2 * Schedule.DefaultTick);
  }
  return removal;
}

}  // namespace

std::string ScheduleName(const THrdSchedule& Schedule, const TStreamTiming& Timing) {
  if (Schedule.Assumed)
    return std::string("assumed (") + GetLevelName(Timing.level_idc, Timing.constraint_set3_flag) + ")";
  return std::string(Schedule.Nal ? "NAL " : "VCL ") + std::to_string(Schedule.SchedSelIdx);
}

const char* HrdEventName(THrdEvent Event) {
  static constexpr const char* kNames[] = {"", "underflow", "overflow"};
  return kNames[static_cast<int>(Event)];
}

std::vector<THrdSchedule> GetHrdSchedules(const TPictureTimelineBuilder& Timeline) {
  std::vector<THrdSchedule> schedules;
  const TStreamTiming& timing = Timeline.Timing();
  const double tick = timing.Tick > 0 ? timing.Tick : kAssumedTick;
  if (const TBufferingPeriodRecord* bp = FirstBufferingPeriod(Timeline)) {
    for (const bool nal : {true, false}) {
      if (!(nal ? bp->NalHrd : bp->VclHrd)) continue;
      const Thrd_parameters& hrd = nal ? bp->Nal : bp->Vcl;
      if (IsCut_hrd_parameters(hrd)) continue;
      for (uint32_t i = 0; i <= hrd.cpb_cnt_minus1 && i < kMaxCpbCount; ++i)
        schedules.push_back({nal, false, i, static_cast<double>(HrdBitRate(hrd, i)),
                             static_cast<double>(HrdCpbSize(hrd, i)), hrd.cbr_flag[i] != 0, tick, bp->LowDelay});
    }
  }
  if (!schedules.empty() || !timing.Known) return schedules;
  const TLevelLimits limits = GetLevelLimits(timing.profile_idc, timing.level_idc, timing.constraint_set3_flag);
  if (limits.Known)
    schedules.push_back(
        {true, true, 0, static_cast<double>(limits.MaxBRNal), static_cast<double>(limits.MaxCPBNal), false, tick});
  return schedules;
}

THrdTrace RunHrdModel(const TPictureTimelineBuilder& Timeline, const THrdSchedule& Schedule) {
  THrdTrace trace;
  trace.Schedule = Schedule;
  const auto& pictures = Timeline.Pictures();
  const auto& periods = Timeline.BufferingPeriods();
  if (pictures.empty() || Schedule.BitRate <= 0 || Schedule.DefaultTick <= 0) return trace;
  const TBufferingPeriodRecord* first = Schedule.Assumed ? nullptr : FirstBufferingPeriod(Timeline);
  // The assumed buffer starts full: its first removal waits CpbSize / BitRate.
  const double firstRemoval =
      first != nullptr ? InitialDelay(*first, Schedule) / k90kHz : Schedule.CpbSize / Schedule.BitRate;
  const std::vector<double> removal = RemovalTimes(Timeline, Schedule, firstRemoval);

  trace.Pictures.resize(pictures.size());
  const TBufferingPeriodRecord* inForce = nullptr;
  double previousEnd = 0;
  for (size_t n = 0; n < pictures.size(); ++n) {
    const TPictureRecord& p = pictures[n];
    const bool startsPeriod = !Schedule.Assumed && p.BufferingPeriod >= 0;
    if (startsPeriod) inForce = &periods[static_cast<size_t>(p.BufferingPeriod)];
    THrdPicture& h = trace.Pictures[n];
    h.Picture = static_cast<int64_t>(n);
    h.Bits = (Schedule.Nal ? p.Size : p.VclBytes) * 8;
    h.Removal = removal[n];
    if (n == 0) {
      h.ArrivalStart = 0;
    } else if (Schedule.Cbr) {
      h.ArrivalStart = previousEnd;
    } else {
      // Delivery waits until the initial delay (plus its offset within a
      // period) before the removal time; the assumed buffer waits its full size.
      double wait = Schedule.CpbSize / Schedule.BitRate;
      if (inForce != nullptr)
        wait = (InitialDelay(*inForce, Schedule) + (startsPeriod ? 0 : InitialOffset(*inForce, Schedule))) / k90kHz;
      h.ArrivalStart = std::max(previousEnd, h.Removal - wait);
    }
    h.ArrivalEnd = h.ArrivalStart + static_cast<double>(h.Bits) / Schedule.BitRate;
    previousEnd = h.ArrivalEnd;
    h.Late = false;
    // H.264 C.1.2: with low_delay_hrd_flag a picture still arriving at its
    // nominal removal time is removed at the first tick after it arrived.
    if (Schedule.LowDelay && h.ArrivalEnd > h.Removal + kTolerance) {
      const double ticks = std::ceil((h.ArrivalEnd - h.Removal) / Schedule.DefaultTick - kTolerance);
      h.Removal += ticks * Schedule.DefaultTick;
      h.Late = true;
    }
    // Pictures leave in decode order, also when one before was removed late.
    if (Schedule.LowDelay && n > 0) h.Removal = std::max(h.Removal, trace.Pictures[n - 1].Removal);
  }

  // Fullness just before each removal: what has arrived by then, less what was removed.
  size_t arrived = 0;
  double arrivedBits = 0, removedBits = 0;
  for (THrdPicture& h : trace.Pictures) {
    while (arrived < trace.Pictures.size() && trace.Pictures[arrived].ArrivalEnd <= h.Removal) {
      arrivedBits += static_cast<double>(trace.Pictures[arrived].Bits);
      ++arrived;
    }
    double partial = 0;
    if (arrived < trace.Pictures.size() && trace.Pictures[arrived].ArrivalStart < h.Removal)
      partial = (h.Removal - trace.Pictures[arrived].ArrivalStart) * Schedule.BitRate;
    h.FullnessBefore = arrivedBits + partial - removedBits;
    removedBits += static_cast<double>(h.Bits);
    h.FullnessAfter = h.FullnessBefore - static_cast<double>(h.Bits);
    h.Event = THrdEvent::None;
    if (h.ArrivalEnd > h.Removal + kTolerance) {
      h.Event = THrdEvent::Underflow;
      ++trace.Underflows;
    } else if (h.FullnessBefore > Schedule.CpbSize * (1 + kTolerance) + 1) {
      h.Event = THrdEvent::Overflow;
      ++trace.Overflows;
    }
  }
  return trace;
}

}  // namespace velarin
