#include "graphs/frame_diagram.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "io/offset_text.h"
#include "log.h"

namespace velarin {

TGraphKey WheelToGraphKey(int32_t Delta, bool Control) {
  if (Delta > 0) return Control ? TGraphKey::PageUp : TGraphKey::Up;
  return Control ? TGraphKey::PageDown : TGraphKey::Down;
}

bool TFrameDiagram::SetFrameDiagramForm(std::unique_ptr<TGraphList> List, TSelectFunc SelectFunc, int32_t FormType) {
  FFrameList = std::move(List);
  FSelectFunc = std::move(SelectFunc);
  FFormType = FormType;
  return true;
}

void TFrameDiagram::SetList(std::unique_ptr<TGraphList> List) { FFrameList = std::move(List); }

int32_t TFrameDiagram::BarCount() const {
  if (FFrameList == nullptr) return 0;
  return std::min(FFramesAdded, FFrameList->Count());
}

// Bars are drawn on a 32-bit scale; the size shown for a bar is its true one.
int32_t TFrameDiagram::BarHeight(int32_t Index) const {
  return static_cast<int32_t>(std::min<int64_t>(FFrameList->Bar(Index).Size, INT32_MAX));
}

TGraphColour TFrameDiagram::BarColour(int32_t Index) const {
  const TGraphColour base = BarBaseColour(FFormType, FFrameList->Bar(Index).FrameType);
  return IsSelected(Index) ? DarkenColour(base) : base;
}

std::string TFrameDiagram::MarkText(int32_t Index) const { return IsSelected(Index) ? std::to_string(Index) : ""; }

void TFrameDiagram::RefreshFrames() {
  try {
    if (FFrameList == nullptr) return;
    FFrameList->Update();
    const int32_t count = FFrameList->Count();
    // A shorter list than the bars already drawn is another list: start again.
    if (FFramesAdded > count) FFramesAdded = 0;
    if (FFramesAdded == 0) FMinHeight = FMaxHeight = 0;
    for (int32_t i = FFramesAdded; i < count; ++i) {
      const int32_t height = BarHeight(i);
      FMinHeight = i == 0 ? height : std::min(FMinHeight, height);
      FMaxHeight = i == 0 ? height : std::max(FMaxHeight, height);
    }
    FFramesAdded = count;
  } catch (...) {
    Log("Error in TFrameDiagramFrm.RefreshFrames call...");
  }
}

void TFrameDiagram::RefreshChart() {
  try {
    // The value axis starts at 0, so that every bar's height stands for its size.
    FLeftAxis = {0.0, static_cast<double>(FMaxHeight), FMaxHeight / 4.0, true};
    FView.RefreshScrollBar(BarCount());
    ShowDetails();
  } catch (...) {
    Log("Error in TFrameDiagramFrm.RefreshChart call...");
  }
}

void TFrameDiagram::ShowDetails() {
  if (FFrameList == nullptr || FLastIndex < 0 || FLastIndex >= BarCount()) return;
  const TGraphBar bar = FFrameList->Bar(FLastIndex);
  TGraphDetails details;
  details.Offset = FormatOffset(bar.Offset);
  details.Size = std::to_string(bar.Size);
  details.Frame = std::to_string(FLastIndex);
  if (FFormType == 0) {
    details.GOP = std::to_string(bar.GOPIndex);
    const TFrameTypeText type = FrameTypeText(bar.FrameType);
    details.Type = type.Text;
    details.TypeColour = type.Colour;
  } else {
    details.GOPFrameCount = std::to_string(bar.FrameCount);
    details.GOPFrameIndex = std::to_string(bar.FirstFrameIndex);
  }
  FDetails = details;
}

void TFrameDiagram::CallBack() {
  if (FSelectFunc && FFrameList != nullptr) FSelectFunc(FLastIndex);
}

bool TFrameDiagram::FormShow() {
  try {
    FFramesAdded = 0;
    RefreshFrames();
    if (BarCount() > 0) {
      FLastIndex = 0;
      RefreshChart();
    }
  } catch (...) {
    Log("Error in TFrameDiagramFrm.FormShow call...");
  }
  return TimerNeeded();
}

bool TFrameDiagram::RefreshForm() {
  FFramesAdded = 0;
  RefreshFrames();
  RefreshChart();
  return TimerNeeded();
}

bool TFrameDiagram::TimerTick() {
  RefreshFrames();
  RefreshChart();
  return TimerNeeded();
}

void TFrameDiagram::ClearForm() {
  FFramesAdded = 0;
  FMinHeight = FMaxHeight = 0;
  FView.SetScrollPosition(0);
  FView.RefreshScrollBar(0);
  FDetails = {};
  FLeftAxis.Minimum = FLeftAxis.Maximum = 0;
}

void TFrameDiagram::MoveSelection(int32_t Index) {
  FView.SetScrollPosition(std::min(Index, FView.ScrollMax()));
  FLastIndex = Index;
  ShowDetails();
}

void TFrameDiagram::SelectFrameFromIndex(int32_t Index, int32_t Interval) {
  try {
    const int64_t last = static_cast<int64_t>(BarCount()) - 1;
    const int64_t wanted = std::max<int64_t>(std::min<int64_t>(int64_t{Index} + Interval, last), 0);
    MoveSelection(static_cast<int32_t>(wanted));
    if (wanted <= last) CallBack();
  } catch (...) {
    Log("Error in TFrameDiagramFrm.SelectFrameFromIndex call...");
  }
}

void TFrameDiagram::SelectFrameIndex(int64_t Offset) {
  std::optional<int32_t> index;
  try {
    if (FFrameList != nullptr) index = FFrameList->IndexOfOffset(Offset);
  } catch (...) {
    Log("Error in TFrameDiagramFrm.GetMapIndexOfOffset call...");
  }
  if (index.has_value()) MoveSelection(*index);
}

void TFrameDiagram::ClickAt(double X) {
  try {
    const int32_t count = BarCount();
    if (count == 0) return;
    FLastIndex = FView.BarAt(X, count);
    CallBack();
    ShowDetails();
  } catch (...) {
    Log("Error in TFrameDiagramFrm.Chart1Click call...");
  }
}

void TFrameDiagram::KeyDown(TGraphKey Key) {
  switch (Key) {
    case TGraphKey::Up:
    case TGraphKey::Left:
      SelectFrameFromIndex(FLastIndex, -1);
      break;
    case TGraphKey::Down:
    case TGraphKey::Right:
      SelectFrameFromIndex(FLastIndex, 1);
      break;
    case TGraphKey::PageUp:
      SelectFrameFromIndex(FLastIndex, -FView.Span());
      break;
    case TGraphKey::PageDown:
      SelectFrameFromIndex(FLastIndex, FView.Span());
      break;
    case TGraphKey::Home:
      SelectFrameFromIndex(0, 0);
      break;
    case TGraphKey::End:
      SelectFrameFromIndex(BarCount() - 1, 0);
      break;
  }
}

void TFrameDiagram::ZoomIn() { FView.ZoomIn(BarCount()); }

void TFrameDiagram::ZoomOut() { FView.ZoomOut(BarCount()); }

void TFrameDiagram::ScrollTo(int32_t Position) { FView.ScrollTo(std::clamp(Position, 0, FView.ScrollMax())); }

}  // namespace velarin
