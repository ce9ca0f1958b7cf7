#include "graphs/picture_graph_data.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "analysis/bitrate.h"
#include "syntax/seq_parameter_set_data.h"

namespace velarin {
namespace {

// Slice-type bits of a picture (1 I, 2 P, 4 B, 8 SI, 16 SP), most predicted first.
struct TTypeBit {
  uint8_t Bit;
  int32_t FrameType;
};
constexpr TTypeBit kTypeOrder[] = {{4, 2}, {2, 1}, {16, 4}, {1, 0}, {8, 3}};

// Values as the graph stores them: a damaged stream's rates may be out of
// float's range, a missing one is not a number; both are drawn as nothing.
float GraphValue(double Value) {
  if (!std::isfinite(Value)) return 0;
  return static_cast<float>(std::clamp(Value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

TGraphPoint PointOf(const TPictureRecord& Picture, double Time) {
  return {Picture.Offset, Picture.Size, Time, 0, 0, 0, PictureFrameType(Picture.SliceTypes), THrdEvent::None};
}

void SetRange(TPictureGraphData& Data) {
  if (Data.Points.empty()) return;
  Data.DataMin = Data.DataMax = Data.Points.front().Low;
  for (const TGraphPoint& p : Data.Points) {
    Data.DataMin = std::min({Data.DataMin, static_cast<double>(p.Low), static_cast<double>(p.Second)});
    Data.DataMax = std::max({Data.DataMax, static_cast<double>(p.High), static_cast<double>(p.Second)});
  }
}

std::string LevelName(const TStreamTiming& Timing) {
  return GetLevelName(Timing.level_idc, Timing.constraint_set3_flag);
}

}  // namespace

bool IsPictureGraph(int32_t FormType) {
  return FormType >= static_cast<int32_t>(TPictureGraphKind::Bitrate) &&
         FormType <= static_cast<int32_t>(TPictureGraphKind::QP);
}

int32_t PictureFrameType(uint8_t SliceTypes) {
  for (const TTypeBit& t : kTypeOrder)
    if ((SliceTypes & t.Bit) != 0) return t.FrameType;
  return 7;
}

std::string GroupedNumber(double Value) {
  if (!std::isfinite(Value)) return "0";
  std::string digits = std::to_string(std::llround(std::fabs(Value)));
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return (Value <= -0.5 ? "-" : "") + digits;
}

TPictureGraphData BuildBitrateGraph(const TPictureTimelineBuilder& Timeline, double WindowSeconds) {
  TPictureGraphData data;
  data.Kind = TPictureGraphKind::Bitrate;
  const auto& pictures = Timeline.Pictures();
  const std::vector<TBitratePoint> rates = ComputeBitrates(Timeline, WindowSeconds);
  data.Points.reserve(pictures.size());
  for (size_t n = 0; n < pictures.size() && n < rates.size(); ++n) {
    TGraphPoint point = PointOf(pictures[n], rates[n].Time);
    point.Low = point.High = GraphValue(rates[n].WindowBitrate);
    point.Second = GraphValue(rates[n].GOPBitrate);
    data.Points.push_back(point);
  }
  SetRange(data);
  const TBitrateLimits limits = GetBitrateLimits(Timeline);
  if (limits.MaxBR > 0)
    data.Limits.push_back({limits.MaxBR, kGraphRed, "MaxBR (" + LevelName(Timeline.Timing()) + ")"});
  if (limits.HrdBitRate > 0) data.Limits.push_back({limits.HrdBitRate, kGraphOrange, "HRD bit_rate"});
  for (const TGraphLimit& limit : data.Limits) data.Note += limit.Label + " " + GroupedNumber(limit.Value) + " bit/s; ";
  data.Note += "per " + GroupedNumber(WindowSeconds) + " s window (navy) and per GOP (green)";
  if (limits.AssumedTiming) data.Note += "; no timing in the stream: 25 frames/s assumed";
  return data;
}

TPictureGraphData BuildCpbGraph(const TPictureTimelineBuilder& Timeline, size_t Schedule) {
  TPictureGraphData data;
  data.Kind = TPictureGraphKind::CpbBuffer;
  const std::vector<THrdSchedule> schedules = GetHrdSchedules(Timeline);
  if (Schedule >= schedules.size()) {
    data.Note = "No HRD data and no known level: no buffer model";
    return data;
  }
  const THrdTrace trace = RunHrdModel(Timeline, schedules[Schedule]);
  const auto& pictures = Timeline.Pictures();
  data.Points.reserve(trace.Pictures.size());
  for (const THrdPicture& h : trace.Pictures) {
    TGraphPoint point = PointOf(pictures[static_cast<size_t>(h.Picture)], h.Removal);
    point.High = GraphValue(h.FullnessBefore);
    point.Low = point.Second = GraphValue(h.FullnessAfter);
    point.Event = h.Event;
    data.Points.push_back(point);
  }
  SetRange(data);
  const THrdSchedule& s = schedules[Schedule];
  const std::string name = ScheduleName(s, Timeline.Timing());
  data.Limits.push_back({s.CpbSize, kGraphRed, "CpbSize " + name});
  data.Note = (s.Assumed ? "Assumed: no HRD data in the stream; " : "") + name + ", " + GroupedNumber(s.BitRate) +
              " bit/s, CpbSize " + GroupedNumber(s.CpbSize) + " bits; " + std::to_string(trace.Underflows) +
              " underflows, " + std::to_string(trace.Overflows) + " overflows";
  return data;
}

TPictureGraphData BuildQpGraph(const TPictureTimelineBuilder& Timeline) {
  TPictureGraphData data;
  data.Kind = TPictureGraphKind::QP;
  int32_t low = 0, high = 0;
  int64_t sum = 0, slices = 0;
  for (const TPictureRecord& p : Timeline.Pictures()) {
    if (p.SliceCount <= 0) continue;  // no slice header read: no QP to show
    TGraphPoint point = PointOf(p, p.Dts);
    point.Low = static_cast<float>(p.QpMin);
    point.High = static_cast<float>(p.QpMax);
    point.Second = GraphValue(QpAverage(p));
    low = slices == 0 ? p.QpMin : std::min(low, p.QpMin);
    high = slices == 0 ? p.QpMax : std::max(high, p.QpMax);
    sum += p.QpSum;
    slices += p.SliceCount;
    data.Points.push_back(point);
  }
  SetRange(data);
  if (slices > 0) {
    char text[96];
    std::snprintf(text, sizeof text, "QP min %d avg %.2f max %d", low, static_cast<double>(sum) / slices, high);
    data.Note = text;
  }
  return data;
}

TPictureGraphData BuildPictureGraph(TPictureGraphKind Kind, const TPictureTimelineBuilder& Timeline, size_t Schedule) {
  switch (Kind) {
    case TPictureGraphKind::Bitrate:
      return BuildBitrateGraph(Timeline);
    case TPictureGraphKind::CpbBuffer:
      return BuildCpbGraph(Timeline, Schedule);
    case TPictureGraphKind::QP:
      break;
  }
  return BuildQpGraph(Timeline);
}

}  // namespace velarin
