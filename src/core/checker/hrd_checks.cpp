#include "checker/hrd_checks.h"

#include <cstdio>
#include <string>

#include "analysis/hrd_model.h"

namespace velarin {
namespace {

constexpr TCheckGroup kGroup = TCheckGroup::Hrd;

std::string Seconds(double Value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.6f s", Value);
  return text;
}

void ReportEvent(TCheckContext& Context, const std::string& Schedule, const THrdSchedule& S, const THrdPicture& P,
                 const TPictureRecord& Picture) {
  const std::string text = P.Event == THrdEvent::Underflow
                               ? Schedule + ": CPB underflow: the picture's last bit arrives at " +
                                     Seconds(P.ArrivalEnd) + ", after its removal time " + Seconds(P.Removal)
                               : Schedule +
                                     ": CPB overflow: " + std::to_string(static_cast<int64_t>(P.FullnessBefore)) +
                                     " bits in the buffer before the removal exceed CpbSize " +
                                     std::to_string(static_cast<int64_t>(S.CpbSize));
  Context.ReportAt(kGroup, TCheckType::Error, "C.3", text, Picture.Offset, P.Picture);
}

}  // namespace

void CheckHrd(TCheckContext& Context, const TPictureTimelineBuilder& Timeline, const std::atomic<bool>& Stop) {
  const TPictureTimelineBuilder& timeline = Timeline;
  const std::vector<TPictureRecord>& pictures = timeline.Pictures();
  bool declared = false;
  for (const THrdSchedule& schedule : GetHrdSchedules(timeline)) {
    if (schedule.Assumed || Stop.load(std::memory_order_relaxed)) continue;
    declared = true;
    const THrdTrace trace = RunHrdModel(timeline, schedule);
    const std::string name = "HRD " + ScheduleName(schedule, timeline.Timing());
    for (const THrdPicture& p : trace.Pictures)
      if (p.Event != THrdEvent::None && p.Picture >= 0 && p.Picture < static_cast<int64_t>(pictures.size()))
        ReportEvent(Context, name, schedule, p, pictures[static_cast<size_t>(p.Picture)]);
    Context.Summary("C.3",
                    name + ": " + std::to_string(static_cast<int64_t>(schedule.BitRate)) + " bit/s, CPB " +
                        std::to_string(static_cast<int64_t>(schedule.CpbSize)) + " bits, " +
                        std::to_string(trace.Underflows) + " underflows, " + std::to_string(trace.Overflows) +
                        " overflows over " + std::to_string(trace.Pictures.size()) + " pictures",
                    pictures.empty() ? 0 : pictures.front().Offset, 0);
  }
  if (!declared && Context.On(kGroup))
    Context.Summary("C.3", "the stream declares no HRD parameters: no CPB schedule to check against",
                    pictures.empty() ? 0 : pictures.front().Offset, 0);
}

}  // namespace velarin
