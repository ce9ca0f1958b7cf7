// Where the detail fields under the chart go: the frame graph shows offset,
// size, frame number, GOP number and type; the GOP graph offset, size, GOP
// number, first frame index and frame count; the picture graphs (bitrate,
// CPB buffer, QP) offset, size, picture number, type, the picture's values
// and the CPB schedule. Labels are placed from their
// measured text widths so that each label ends beside its field.
#pragma once

#include <cstdint>

namespace velarin {

struct TFieldPlace {
  int32_t X = 0;
  bool Visible = true;
};

// Widths of the label texts as drawn.
struct TGraphLabelWidths {
  int32_t Frame = 0;          // "Frame #" in the frame graph, "GOP #" in the GOP graph
  int32_t GOP = 0;            // "GOP #" beside the GOP number of the frame graph
  int32_t GOPFrameIdx = 0;    // "First Frame Index"
  int32_t GOPFrameCount = 0;  // "Frame Count"
  int32_t Value = 0;          // "Value", picture graphs
  int32_t Schedule = 0;       // "SchedSelIdx", picture graphs
};

struct TGraphFieldLayout {
  TFieldPlace lbOffset, edOffset, lbSize, edSize;
  TFieldPlace lbFrame, edFrame, lbGOP, edGOP, lbType, edType;
  TFieldPlace lbGOPFrameIdx, edGOPFrameIdx, lbGOPFrameCount, edGOPFrameCount;
  TFieldPlace lbValue, edValue, lbSchedule, cbSchedule;
};

constexpr int32_t kGraphNumberFieldWidth = 88;  // edFrame, edGOP and the GOP fields

// FormType 0 frame graph, 1 GOP graph, 2 to 4 the picture graphs.
TGraphFieldLayout ArrangeGraphFields(int32_t FormType, const TGraphLabelWidths& Widths);

}  // namespace velarin
