// What the bitrate, CPB buffer and QP graphs show of a picture timeline: one
// point per picture in decode order (its bytes in the file, a value range, a
// second line, the colour of its slice type, an HRD event) and the limit lines
// drawn across the graph, each with its label.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/hrd_model.h"
#include "analysis/picture_timeline.h"
#include "graphs/graph_colours.h"

namespace velarin {

// The graph window's form types of these graphs; 0 and 1 are the frame and GOP graphs.
enum class TPictureGraphKind : int32_t { Bitrate = 2, CpbBuffer = 3, QP = 4 };
bool IsPictureGraph(int32_t FormType);

struct TGraphPoint {
  int64_t Offset;  // the picture's first byte and its size: where a click sends the NAL list
  int64_t Size;
  double Time;  // decode time, seconds
  // Bitrate: Low = High = the sliding-window rate, Second the GOP's rate.
  // CPB: High the fullness just before the removal, Low just after it.
  // QP: Low the smallest, High the largest slice QP, Second their mean.
  float Low;
  float High;
  float Second;
  int32_t FrameType;  // 0 I, 1 P, 2 B, 3 SI, 4 SP, 7 other: the frame graph's colours
  THrdEvent Event;
};

struct TGraphLimit {
  double Value;
  TGraphColour Colour;
  std::string Label;
};

constexpr TGraphColour kGraphNavy = 0x800000;     // the main line
constexpr TGraphColour kGraphOrange = 0x0080FF;   // HRD bit_rate
constexpr TGraphColour kGraphMagenta = 0xFF00FF;  // overflow marks

struct TPictureGraphData {
  TPictureGraphKind Kind = TPictureGraphKind::QP;
  std::vector<TGraphPoint> Points;
  std::vector<TGraphLimit> Limits;
  // Largest value of the data (Low, High, Second over every point).
  double DataMax = 0;
  double DataMin = 0;
  // A line under the graph: what the limits are, "assumed" for a model
  // without HRD data, the QP range.
  std::string Note;
};

// A picture's frame type from the slice types it holds: the most predicted
// one (B, then P, SP, I, SI), as a frame of mixed slices is coded like it.
int32_t PictureFrameType(uint8_t SliceTypes);

// Bits per second over a window of WindowSeconds ending at each picture and
// per GOP, with the level's MaxBR and the HRD's bit_rate.
TPictureGraphData BuildBitrateGraph(const TPictureTimelineBuilder& Timeline, double WindowSeconds = 1.0);
// CPB fullness of schedule Schedule of GetHrdSchedules (none: no points).
TPictureGraphData BuildCpbGraph(const TPictureTimelineBuilder& Timeline, size_t Schedule);
TPictureGraphData BuildQpGraph(const TPictureTimelineBuilder& Timeline);
// Kind chosen by form type; Schedule only for the CPB graph.
TPictureGraphData BuildPictureGraph(TPictureGraphKind Kind, const TPictureTimelineBuilder& Timeline, size_t Schedule);

// Grouped by thousands: 1,234,567.
std::string GroupedNumber(double Value);

}  // namespace velarin
