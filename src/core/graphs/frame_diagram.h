// TFrameDiagram is everything the graph window decides, without the window:
// which bars there are and how they look, which one is selected, what the
// detail fields say, where the axes and the scroll bar stand, and when the
// main window is told about a selection. The Qt window only draws this state
// and turns mouse, keys and timer ticks into calls.
//
// Bars are not stored: bar i is record i of the list, below the number of
// records already turned into bars (FFramesAdded), so a stream of millions of
// frames costs nothing here beyond its frame list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphs/graph_colours.h"
#include "graphs/graph_list.h"
#include "graphs/graph_view.h"

namespace velarin {

// The keys the graph answers; the mouse wheel arrives as Up/Down (Page Up /
// Page Down with Ctrl).
enum class TGraphKey { Up, Down, Left, Right, PageUp, PageDown, Home, End };
// Wheel turned away from the user (positive delta) is Up, towards the user
// (zero or negative) Down; with Ctrl, Page Up and Page Down.
TGraphKey WheelToGraphKey(int32_t Delta, bool Control);

// Texts of the read-only fields under the chart.
struct TGraphDetails {
  std::string Offset;  // "0x" and 16 upper-case hexadecimal digits
  std::string Size;
  std::string Frame;  // the selected index
  std::string GOP;    // frame graph
  std::string Type;   // frame graph, shown in TypeColour
  TGraphColour TypeColour = kGraphBlack;
  std::string GOPFrameIndex;  // GOP graph
  std::string GOPFrameCount;  // GOP graph
};

struct TLeftAxis {
  double Minimum = 0;
  double Maximum = 0;
  double Increment = 0;
  // Labels as plain integers ("0") once the chart has been refreshed, grouped
  // with up to three decimals ("#,###.###") before.
  bool PlainLabels = false;
};

class TFrameDiagram {
 public:
  // The main window's answer to a selected bar: moves it to record Index of the
  // list shown; false when that failed.
  using TSelectFunc = std::function<bool(int32_t Index)>;

  // Takes the list (null for none), the callback (may be empty) and the form
  // type (0 frame graph, 1 GOP graph). False only when something failed.
  bool SetFrameDiagramForm(std::unique_ptr<TGraphList> List, TSelectFunc SelectFunc, int32_t FormType);
  // Replaces the list, nothing else.
  void SetList(std::unique_ptr<TGraphList> List);
  TGraphList* List() const { return FFrameList.get(); }
  int32_t FormType() const { return FFormType; }

  // The window is shown: all bars from scratch, bar 0 selected (no callback).
  // These three answer whether the one-second timer must (still) run: while
  // the list shown is incomplete.
  bool FormShow();
  // All bars again from the list.
  bool RefreshForm();
  // One tick: pulls the list, appends the new bars and refreshes; the tick that
  // finds the list complete is the last.
  bool TimerTick();
  // No bars, empty fields, scroll bar at 0, left axis 0..0.
  void ClearForm();

  // Selects the bar of the record holding byte Offset, without calling back;
  // nothing happens when no record holds it.
  void SelectFrameIndex(int64_t Offset);
  // Selects bar Index + Interval (clamped to the bars), scrolls it to the left
  // edge where the scroll range allows, and calls back.
  void SelectFrameFromIndex(int32_t Index, int32_t Interval);
  // A click on the chart at bottom-axis value X; calls back.
  void ClickAt(double X);
  void KeyDown(TGraphKey Key);
  void ZoomIn();
  void ZoomOut();
  // The user moved the scroll bar.
  void ScrollTo(int32_t Position);

  // Bars drawn: the records already added, never more than the list holds.
  int32_t BarCount() const;
  // Index of the selected bar; -1 or any value out of range means none.
  int32_t LastIndex() const { return FLastIndex; }
  bool IsSelected(int32_t Index) const { return Index == FLastIndex && Index >= 0 && Index < BarCount(); }
  // Height (record size in bytes), colour and mark text of bar Index < BarCount().
  int32_t BarHeight(int32_t Index) const;
  TGraphColour BarColour(int32_t Index) const;
  std::string MarkText(int32_t Index) const;

  const TGraphView& View() const { return FView; }
  const TLeftAxis& LeftAxis() const { return FLeftAxis; }
  // Texts left and right of the scroll bar: first and last visible index.
  std::string StartText() const { return std::to_string(FView.FirstLabel()); }
  std::string EndText() const { return std::to_string(FView.LastLabel()); }
  const TGraphDetails& Details() const { return FDetails; }

 private:
  // Pulls the list; the records from FFramesAdded on become bars.
  void RefreshFrames();
  void RefreshChart();
  void ShowDetails();
  // Scrolls bar Index to the left edge where possible, selects it, shows it.
  void MoveSelection(int32_t Index);
  void CallBack();
  bool TimerNeeded() const { return FFrameList != nullptr && !FFrameList->Ready(); }

  int32_t FLastIndex = -1;
  std::unique_ptr<TGraphList> FFrameList;
  int32_t FFormType = 0;
  int32_t FFramesAdded = 0;
  TSelectFunc FSelectFunc;
  int32_t FMinHeight = 0;  // smallest and largest bar heights
  int32_t FMaxHeight = 0;
  TGraphView FView;
  TLeftAxis FLeftAxis;
  TGraphDetails FDetails;
};

}  // namespace velarin
