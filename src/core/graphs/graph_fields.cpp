#include "graphs/graph_fields.h"

#include <algorithm>

namespace velarin {
namespace {

constexpr int32_t kLabelGap = 6;   // between a label and its field
constexpr int32_t kGroupGap = 15;  // between the first-frame-index label and the field before it
constexpr int32_t kSecondColumn = 180;
constexpr int32_t kPictureColumn = 450;
constexpr int32_t kCpbGraph = 3;

}  // namespace

TGraphFieldLayout ArrangeGraphFields(int32_t FormType, const TGraphLabelWidths& Widths) {
  TGraphFieldLayout layout;
  layout.lbOffset.X = 8;
  layout.edOffset.X = 45;
  layout.lbSize.X = 20;
  layout.edSize.X = 45;
  if (FormType != 1) {
    layout.lbFrame.X = kSecondColumn;
    layout.edFrame.X = kSecondColumn + Widths.Frame + kLabelGap;
    layout.edGOP.X = layout.edFrame.X;
    layout.lbGOP.X = layout.edFrame.X - kLabelGap - Widths.GOP;
    layout.lbType.X = 325;
    layout.edType.X = 355;
    layout.lbGOPFrameIdx.Visible = layout.edGOPFrameIdx.Visible = false;
    layout.lbGOPFrameCount.Visible = layout.edGOPFrameCount.Visible = false;
    const bool pictures = FormType != 0;
    layout.lbGOP.Visible = layout.edGOP.Visible = !pictures;
    // Right of the type field, which spans both rows: the values, the schedule below them.
    const int32_t end = kPictureColumn + std::max(Widths.Value, Widths.Schedule);
    layout.lbValue = {end - Widths.Value, pictures};
    const bool schedule = FormType == kCpbGraph;  // the CPB graph shows one schedule of the stream's
    layout.lbSchedule = {end - Widths.Schedule, schedule};
    layout.edValue = {end + kLabelGap, pictures};
    layout.cbSchedule = {end + kLabelGap, schedule};
    return layout;
  }
  layout.lbValue.Visible = layout.edValue.Visible = false;
  layout.lbSchedule.Visible = layout.cbSchedule.Visible = false;
  const int32_t w = std::max(Widths.Frame, Widths.GOPFrameCount) + kSecondColumn;
  layout.lbFrame.X = w - Widths.Frame;
  layout.edFrame.X = w + kLabelGap;
  layout.lbGOPFrameCount.X = w - Widths.GOPFrameCount;
  layout.edGOPFrameCount.X = layout.edFrame.X;
  layout.lbGOPFrameIdx.X = layout.edFrame.X + kGraphNumberFieldWidth + kGroupGap;
  layout.edGOPFrameIdx.X = layout.lbGOPFrameIdx.X + Widths.GOPFrameIdx + kLabelGap;
  layout.lbGOP.Visible = layout.edGOP.Visible = false;
  layout.lbType.Visible = layout.edType.Visible = false;
  return layout;
}

}  // namespace velarin
