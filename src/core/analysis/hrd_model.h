// The hypothetical reference decoder's coded picture buffer (H.264 Annex C)
// over a picture timeline: when each access unit arrives and is removed, how
// full the buffer is just before and after each removal, and where it
// underflows (an access unit not complete at its removal time) or overflows
// (more bits than CpbSize). One trace per schedule (SchedSelIdx of the NAL or
// VCL HRD); a stream without HRD data gets one assumed schedule from its
// level's MaxBR and MaxCPB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/picture_timeline.h"

namespace velarin {

struct THrdSchedule {
  bool Nal;      // NAL HRD (every byte of the stream) or VCL HRD (VCL and filler units)
  bool Assumed;  // no HRD in the stream: the level's limits, as a variable-rate buffer
  uint32_t SchedSelIdx;
  double BitRate;  // bits/s
  double CpbSize;  // bits
  bool Cbr;
  double DefaultTick;  // seconds per field when the stream has no timing (then assumed too)
  // low_delay_hrd_flag: an access unit complete after its nominal removal time
  // (a big picture) is removed at the next tick after it arrived, which is no underflow.
  bool LowDelay = false;
};

// "NAL 0", "VCL 1", or "assumed (level 3.1)".
std::string ScheduleName(const THrdSchedule& Schedule, const TStreamTiming& Timing);

enum class THrdEvent : uint8_t { None, Underflow, Overflow };
const char* HrdEventName(THrdEvent Event);

struct THrdPicture {
  int64_t Picture;        // index in the timeline
  int64_t Bits;           // b(n)
  double ArrivalStart;    // t_ai(n), seconds
  double ArrivalEnd;      // t_af(n)
  double Removal;         // t_r(n)
  bool Late;              // a big picture of a low-delay HRD: removed after its nominal time
  double FullnessBefore;  // bits in the buffer just before the removal
  double FullnessAfter;
  THrdEvent Event;
};

struct THrdTrace {
  THrdSchedule Schedule;
  std::vector<THrdPicture> Pictures;
  int64_t Underflows = 0;
  int64_t Overflows = 0;
};

// Every schedule the stream's first buffering period declares (NAL before
// VCL), or the one assumed schedule when it declares none.
std::vector<THrdSchedule> GetHrdSchedules(const TPictureTimelineBuilder& Timeline);
THrdTrace RunHrdModel(const TPictureTimelineBuilder& Timeline, const THrdSchedule& Schedule);

}  // namespace velarin
