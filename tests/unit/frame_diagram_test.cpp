// The graph window's decisions without a window: bars and their colours, the
// selection moved by index, offset, click and keys, when the main window is
// called back, the detail fields, growth on the timer and clearing.
#include "graphs/frame_diagram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log.h"
#include "log_capture.h"

namespace velarin {
namespace {

// Frames of 100 + i bytes laid end to end from offset 1000, with a GOP of
// twelve in decode order I P B B P B B P B B P B.
std::vector<TH264FrameRecord> Frames(int32_t Count) {
  static const int32_t kPattern[12] = {0, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2};
  std::vector<TH264FrameRecord> frames;
  int64_t offset = 1000;
  for (int32_t i = 0; i < Count; ++i) {
    frames.push_back({offset, 100 + i, kPattern[i % 12], i / 12});
    offset += 100 + i;
  }
  return frames;
}

std::unique_ptr<TGraphList> FrameList(std::vector<TH264FrameRecord> Records) {
  return std::make_unique<TGraphList>(TGraphList::Frames([Records](std::vector<TH264FrameRecord>& Out) {
    Out = Records;
    return true;
  }));
}

class FrameDiagramTest : public ::testing::Test {
 protected:
  void Open(int32_t Count) {
    FRecords = Frames(Count);
    Diagram.SetFrameDiagramForm(
        FrameList(FRecords),
        [this](int32_t Index) {
          Calls.push_back(Index);
          return true;
        },
        0);
    Diagram.FormShow();
  }
  TFrameDiagram Diagram;
  std::vector<TH264FrameRecord> FRecords;
  std::vector<int32_t> Calls;
};

TEST_F(FrameDiagramTest, ShowAddsEveryBarAndSelectsTheFirstWithoutCallingBack) {
  Open(100);
  EXPECT_EQ(Diagram.BarCount(), 100);
  EXPECT_EQ(Diagram.LastIndex(), 0);
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(Diagram.MarkText(0), "0");
  EXPECT_EQ(Diagram.MarkText(1), "");
  EXPECT_EQ(Diagram.BarColour(0), DarkenColour(kGraphRed));
  EXPECT_EQ(Diagram.BarColour(1), kGraphBlue);
  EXPECT_EQ(Diagram.BarColour(2), kGraphGreen);
  EXPECT_EQ(Diagram.BarColour(12), kGraphRed);
  EXPECT_EQ(Diagram.BarHeight(99), 199);
  EXPECT_EQ(Diagram.LeftAxis().Minimum, 0);  // the smallest bar keeps a height
  EXPECT_EQ(Diagram.LeftAxis().Maximum, 199);
  EXPECT_EQ(Diagram.LeftAxis().Increment, 199 / 4.0);
  EXPECT_TRUE(Diagram.LeftAxis().PlainLabels);
  EXPECT_EQ(Diagram.View().ScrollMax(), 60);
  EXPECT_EQ(Diagram.Details().Offset, "0x00000000000003E8");
  EXPECT_EQ(Diagram.Details().Type, "I");
}

TEST_F(FrameDiagramTest, KeysMoveTheSelectionClampAndCallBack) {
  Open(100);
  struct TStep {
    TGraphKey Key;
    int32_t Selected;
    int32_t ScrollPosition;
  } steps[] = {
      {TGraphKey::Up, 0, 0},         {TGraphKey::Down, 1, 1},       {TGraphKey::Right, 2, 2},
      {TGraphKey::Left, 1, 1},       {TGraphKey::PageDown, 41, 41}, {TGraphKey::PageDown, 81, 60},
      {TGraphKey::PageDown, 99, 60}, {TGraphKey::Down, 99, 60},     {TGraphKey::PageUp, 59, 59},
      {TGraphKey::End, 99, 60},      {TGraphKey::Home, 0, 0},       {TGraphKey::Up, 0, 0},
  };
  for (const TStep& step : steps) {
    const size_t calls = Calls.size();
    Diagram.KeyDown(step.Key);
    EXPECT_EQ(Diagram.LastIndex(), step.Selected);
    EXPECT_EQ(Diagram.View().ScrollPosition(), step.ScrollPosition) << step.Selected;
    ASSERT_EQ(Calls.size(), calls + 1);
    EXPECT_EQ(Calls.back(), step.Selected);
    // Exactly one bar is dark and marked.
    for (int32_t i = 0; i < Diagram.BarCount(); ++i) ASSERT_EQ(Diagram.MarkText(i).empty(), i != step.Selected) << i;
    EXPECT_EQ(Diagram.BarColour(step.Selected), DarkenColour(FrameTypeColour(FRecords[step.Selected].FrameType)));
  }
  EXPECT_EQ(Diagram.StartText(), "0");
  EXPECT_EQ(Diagram.EndText(), "39");
}

TEST_F(FrameDiagramTest, PageKeysMoveByTheZoomedSpan) {
  Open(500);
  Diagram.ZoomOut();
  Diagram.ZoomOut();
  EXPECT_EQ(Diagram.View().Span(), 80);
  Diagram.KeyDown(TGraphKey::PageDown);
  EXPECT_EQ(Diagram.LastIndex(), 80);
  EXPECT_EQ(Diagram.StartText(), "80");
  EXPECT_EQ(Diagram.EndText(), "159");
}

TEST_F(FrameDiagramTest, SelectingByOffsetNeverCallsBack) {
  Open(100);
  struct TCase {
    int64_t Offset;
    int32_t Selected;
  } cases[] = {
      {FRecords[50].Offset, 50},                               // a frame's first byte
      {FRecords[50].Offset - 1, 49},                           // the last byte of the one before
      {0, 0},                                                  // before the first frame
      {FRecords[99].Offset + FRecords[99].FrameSize - 1, 99},  // inside the last frame
      {FRecords[99].Offset + FRecords[99].FrameSize, 99},      // past the end: the selection stays
      {int64_t{1} << 40, 99},
  };
  for (const TCase& c : cases) {
    Diagram.SelectFrameIndex(c.Offset);
    EXPECT_EQ(Diagram.LastIndex(), c.Selected) << c.Offset;
    EXPECT_EQ(Diagram.Details().Frame, std::to_string(c.Selected));
  }
  EXPECT_TRUE(Calls.empty());
  Diagram.SelectFrameIndex(FRecords[70].Offset);
  EXPECT_EQ(Diagram.View().ScrollPosition(), 60);
  EXPECT_EQ(Diagram.View().FirstLabel(), 60);
}

TEST_F(FrameDiagramTest, ClickSelectsAmongVisibleBarsWithoutScrolling) {
  Open(100);
  Diagram.ScrollTo(30);
  Diagram.ClickAt(45.2);
  EXPECT_EQ(Diagram.LastIndex(), 45);
  Diagram.ClickAt(10);
  EXPECT_EQ(Diagram.LastIndex(), 30);
  Diagram.ClickAt(200);
  EXPECT_EQ(Diagram.LastIndex(), 69);
  EXPECT_EQ(Diagram.View().ScrollPosition(), 30);
  EXPECT_EQ(Calls, (std::vector<int32_t>{45, 30, 69}));
  EXPECT_EQ(Diagram.Details().Frame, "69");
  EXPECT_EQ(Diagram.Details().GOP, "5");
  EXPECT_EQ(Diagram.Details().Type, "B");
  EXPECT_EQ(Diagram.Details().TypeColour, kGraphGreen);
  EXPECT_EQ(Diagram.Details().Size, "169");
}

TEST_F(FrameDiagramTest, WithoutAListNothingIsSelectedOrCalled) {
  Diagram.SetFrameDiagramForm(
      nullptr,
      [this](int32_t Index) {
        Calls.push_back(Index);
        return true;
      },
      0);
  EXPECT_FALSE(Diagram.FormShow());
  for (TGraphKey key : {TGraphKey::Down, TGraphKey::End, TGraphKey::PageDown, TGraphKey::Home}) Diagram.KeyDown(key);
  Diagram.ClickAt(3);
  Diagram.SelectFrameIndex(0);
  EXPECT_EQ(Diagram.BarCount(), 0);
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(Diagram.Details().Offset, "");
}

TEST_F(FrameDiagramTest, ClearFormEmptiesEverythingAndKeysThenDoNothing) {
  Open(100);
  Diagram.KeyDown(TGraphKey::End);
  Calls.clear();
  Diagram.ClearForm();
  EXPECT_EQ(Diagram.BarCount(), 0);
  EXPECT_EQ(Diagram.View().ScrollPosition(), 0);
  EXPECT_EQ(Diagram.View().ScrollMax(), 0);
  EXPECT_EQ(Diagram.View().FirstLabel(), 0);
  EXPECT_EQ(Diagram.Details().Offset, "");
  EXPECT_EQ(Diagram.Details().Type, "");
  EXPECT_EQ(Diagram.LeftAxis().Maximum, 0);
  Diagram.KeyDown(TGraphKey::Down);
  EXPECT_TRUE(Calls.empty());
}

TEST(FrameDiagram, GrowsOnTimerTicksUntilTheListIsReady) {
  std::vector<TH264FrameRecord> source = Frames(30);
  bool ready = false;
  TFrameDiagram diagram;
  diagram.SetFrameDiagramForm(std::make_unique<TGraphList>(TGraphList::Frames([&](std::vector<TH264FrameRecord>& Out) {
                                Out = source;
                                return ready;
                              })),
                              nullptr, 0);
  EXPECT_TRUE(diagram.FormShow());
  EXPECT_EQ(diagram.BarCount(), 30);
  EXPECT_EQ(diagram.View().ScrollMax(), 0);
  diagram.KeyDown(TGraphKey::End);
  source = Frames(90);
  EXPECT_TRUE(diagram.TimerTick());
  EXPECT_EQ(diagram.BarCount(), 90);
  EXPECT_EQ(diagram.View().ScrollMax(), 50);
  EXPECT_EQ(diagram.LeftAxis().Maximum, 189);
  EXPECT_EQ(diagram.LastIndex(), 29);  // bars already there keep their state
  source = Frames(95);
  ready = true;
  EXPECT_FALSE(diagram.TimerTick());  // the last tick still appends
  EXPECT_EQ(diagram.BarCount(), 95);
  EXPECT_FALSE(diagram.RefreshForm());
}

TEST(FrameDiagram, GOPGraphBarsAreGreenAndShowFirstFrameAndCount) {
  TFrameDiagram diagram;
  const std::vector<TH264GOPRecord> gops = {{0, 5000, 0, 12}, {5000, 4000, 12, 12}, {9000, 900, 24, 3}};
  diagram.SetFrameDiagramForm(std::make_unique<TGraphList>(TGraphList::GOPs(
                                  [&](std::vector<TH264GOPRecord>& Out) {
                                    Out = gops;
                                    return true;
                                  },
                                  [](std::vector<TH264FrameRecord>& Out) {
                                    Out = Frames(27);
                                    return true;
                                  })),
                              nullptr, 1);
  EXPECT_FALSE(diagram.FormShow());
  EXPECT_EQ(diagram.BarCount(), 3);
  EXPECT_EQ(diagram.BarColour(0), DarkenColour(kGraphGreen));
  EXPECT_EQ(diagram.BarColour(1), kGraphGreen);
  diagram.KeyDown(TGraphKey::End);
  EXPECT_EQ(diagram.Details().Frame, "2");
  EXPECT_EQ(diagram.Details().GOPFrameIndex, "24");
  EXPECT_EQ(diagram.Details().GOPFrameCount, "3");
  EXPECT_EQ(diagram.Details().Size, "900");
  EXPECT_EQ(diagram.Details().Offset, "0x0000000000002328");
  EXPECT_EQ(diagram.Details().Type, "");
  EXPECT_EQ(diagram.Details().GOP, "");
}

TEST(FrameDiagram, ACallbackThatThrowsIsLoggedAndTheSelectionStays) {
  test::TLogCapture log;
  TFrameDiagram diagram;
  diagram.SetFrameDiagramForm(
      FrameList(Frames(10)), [](int32_t) -> bool { throw std::runtime_error("main window"); }, 0);
  diagram.FormShow();
  diagram.KeyDown(TGraphKey::Down);
  diagram.ClickAt(5);
  EXPECT_EQ(diagram.LastIndex(), 5);
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"Error in TFrameDiagramFrm.SelectFrameFromIndex call...",
                                                 "Error in TFrameDiagramFrm.Chart1Click call..."}));
}

TEST(FrameDiagram, AShorterListAfterSetListNeverReadsPastIt) {
  TFrameDiagram diagram;
  diagram.SetFrameDiagramForm(FrameList(Frames(100)), nullptr, 0);
  diagram.FormShow();
  diagram.SetList(FrameList(Frames(5)));
  EXPECT_EQ(diagram.BarCount(), 0);  // not pulled yet: nothing of the new list is drawn
  diagram.TimerTick();
  EXPECT_EQ(diagram.BarCount(), 5);
  EXPECT_EQ(diagram.LeftAxis().Maximum, 104);
}

TEST(FrameDiagram, WheelBecomesKeys) {
  EXPECT_EQ(WheelToGraphKey(120, false), TGraphKey::Up);
  EXPECT_EQ(WheelToGraphKey(-120, false), TGraphKey::Down);
  EXPECT_EQ(WheelToGraphKey(0, false), TGraphKey::Down);
  EXPECT_EQ(WheelToGraphKey(120, true), TGraphKey::PageUp);
  EXPECT_EQ(WheelToGraphKey(-1, true), TGraphKey::PageDown);
}

}  // namespace
}  // namespace velarin
