// The graph window on a real x264 stream with a fixed GOP of twelve frames
// and two B frames (decode order I P B B P B B P B B P B), two slices per
// frame: bars, colours as
// drawn, keys, wheel and zoom, the two-way selection with a NAL list, the GOP
// graph, and bars appended on the timer while the list grows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "frame_chart.h"
#include "frame_diagram_form.h"
#include "index/h264_mapper_thread.h"
#include "stream_graph_commands.h"

namespace velarin::gui {
namespace {

// Sixty frames make five whole GOPs of twelve, so the GOP graph test expects exactly five bars and
// each GOP holds exactly kGOPLength frames.
constexpr int kFrames = 60;
constexpr int kGOPLength = 12;
// Expected frame type per position inside a GOP, in decode order (I P B B P B B ...). A frame's
// expected type is kPattern[i % kGOPLength]; frame 0 must give "I" and frame 7 gives "P".
constexpr int32_t kPattern[kGOPLength] = {0, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2};

class FrameGraphWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // X264Stream returns an empty path when the stream cannot be made, and the test is then
    // skipped rather than failed.
    const std::string path = test::X264Stream(
        "graph_gop12_b2_slices2.264",
        "--keyint 12 --min-keyint 12 --no-scenecut --bframes 2 --b-adapt 0 --b-pyramid none --slices 2", kFrames);
    if (path.empty()) GTEST_SKIP() << "x264 or ffmpeg is not installed";
    ASSERT_TRUE(Mapper.SetH264MapperFile(path, 0, 0));
    // Waits at most 30 seconds for indexing, and stops early if the mapper stops running without
    // finishing. In both cases the Finished assertion below then fails instead of the test
    // hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Mapper.Finished() && Mapper.Running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(Mapper.Finished());
    Mapper.GetH264FramesList(Frames);
    ASSERT_EQ(Frames.size(), static_cast<size_t>(kFrames));

    // A stand-in for the main window's NAL list: one row per unit; selecting a
    // row tells the graph, and the graph's callback selects the frame's row.
    for (int64_t i = 0; i < Mapper.MapCount(); ++i) {
      // Each indexed unit (each slice) becomes one row, keyed by its byte offset in UserRole. A
      // frame's offset is the offset of its first slice, so with two slices per frame only every
      // other row matches a frame offset exactly.
      TH264Map unit{};
      ASSERT_TRUE(Mapper.MapRecord(i, unit));
      auto* row = new QListWidgetItem(QString::number(unit.Offset), &NALList);
      row->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(unit.Offset));
    }
    // currentRowChanged sends -1 when the selection is cleared, so only real rows are passed on to
    // the graph.
    QObject::connect(&NALList, &QListWidget::currentRowChanged, &NALList, [this](int Row) {
      if (Row >= 0) Form.SelectFrameIndex(RowOffset(Row));
    });
    // Select records every index the graph asks for, resolves the index to a byte target through
    // StreamGraphTarget, and moves the list to the row at that offset. It returns false, and
    // records no target, when the index has no target.
    Select = [this](int32_t Index) {
      Calls.push_back(Index);
      const std::optional<TGraphTarget> target = StreamGraphTarget(Form, Index);
      if (!target.has_value()) return false;
      Targets.push_back(*target);
      for (int row = 0; row < NALList.count(); ++row)
        if (RowOffset(row) == target->Offset) NALList.setCurrentRow(row);
      return true;
    };
  }

  int64_t RowOffset(int Row) const { return NALList.item(Row)->data(Qt::UserRole).toLongLong(); }
  int64_t SelectedRowOffset() const { return RowOffset(NALList.currentRow()); }
  QString Field(const char* Name) const { return Form.findChild<QLineEdit*>(Name)->text(); }
  QString Label(const char* Name) const { return Form.findChild<QLabel*>(Name)->text(); }
  QScrollBar* ScrollBar() const { return Form.findChild<QScrollBar*>("ScrollBar1"); }
  // Always passes the shared Select callback, so every test sees graph-to-list calls in Calls and
  // Targets.
  void Open(int32_t ListType) {
    OpenStreamGraph(Form, ListType, &Mapper, nullptr, Select, std::nullopt, ListTypeShown);
  }
  void Key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::keyClick(Form.Chart(), static_cast<Qt::Key>(Key), Modifiers);
  }
  void Wheel(int Delta, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    // The wheel event is aimed at the chart's centre, so it lands inside the plot.
    const QPointF at(Form.Chart()->width() / 2.0, Form.Chart()->height() / 2.0);
    QWheelEvent wheel(at, Form.Chart()->mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton, Modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Form.Chart(), &wheel);
  }
  // Clicks at the bar's horizontal centre and the plot's vertical middle, which hits the bar
  // whatever its height.
  void ClickBar(int32_t Index) {
    QTest::mouseClick(Form.Chart(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(Form.Chart()->BarCentre(Index), Form.Chart()->PlotRect().center().y()));
  }
  // The colour drawn near the bottom of bar Index (inside its border).
  QColor DrawnColour(const QImage& Image, int32_t Index) const {
    return Image.pixelColor(Form.Chart()->BarCentre(Index), Form.Chart()->PlotRect().bottom() - 1);
  }

  TH264MapperThread Mapper;
  std::vector<TH264FrameRecord> Frames;
  QListWidget NALList;
  TFrameDiagramFrm Form;
  TFrameDiagram::TSelectFunc Select;
  int32_t ListTypeShown = 0;
  std::vector<int32_t> Calls;
  std::vector<TGraphTarget> Targets;
};

TEST_F(FrameGraphWindowTest, FrameGraphDrawsOneBarPerFrameColouredByType) {
  Open(0);
  ASSERT_TRUE(Form.isVisible());
  EXPECT_EQ(Form.windowTitle(), "Stream Frame Graph");
  EXPECT_FALSE(Form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));  // a tool window, above its owner only
  EXPECT_EQ(Form.Diagram().BarCount(), kFrames);
  // The first bar starts out selected, yet opening the graph does not call Select.
  EXPECT_EQ(Form.Diagram().LastIndex(), 0);
  EXPECT_TRUE(Calls.empty());
  // The chart shows 40 bars at a time. The scroll maximum is the first visible bar of the last
  // page: 60 - 40 = 20, and the first page spans labels 0 to 39.
  EXPECT_EQ(ScrollBar()->maximum(), kFrames - 40);
  EXPECT_EQ(Label("lbStart"), "0");
  EXPECT_EQ(Label("lbEnd"), "39");

  const QImage image = Form.Chart()->grab().toImage();
  for (int32_t i = 0; i < kFrames; ++i) {
    const TGraphColour base = FrameTypeColour(kPattern[i % kGOPLength]);
    EXPECT_EQ(Frames[i].FrameType, kPattern[i % kGOPLength]) << i;
    // Frame 0 is darkened because it is the selected bar. Every other bar shows its type's base
    // colour.
    EXPECT_EQ(Form.Diagram().BarColour(i), i == 0 ? DarkenColour(base) : base) << i;
    // Only bars 0 to 39 are on screen, so only those can be checked in the grabbed image.
    if (i < 40) {
      EXPECT_EQ(DrawnColour(image, i), ToQColor(Form.Diagram().BarColour(i))) << i;
    }
  }
  EXPECT_EQ(DrawnColour(image, 0), QColor(0xAA, 0, 0));  // the selected I frame, darkened
  EXPECT_EQ(Field("edOffset"), "0x0000000000000000");
  EXPECT_EQ(Field("edSize"), QString::number(Frames[0].FrameSize));
  EXPECT_EQ(Field("edType"), "I");
  // The field for a GOP's first frame is hidden in the frame graph and appears only in the GOP
  // graph.
  EXPECT_FALSE(Form.findChild<QLineEdit*>("edGOPFrameIdx")->isVisibleTo(&Form));
}

TEST_F(FrameGraphWindowTest, HomeEndAndPageDownMoveTheSelectionAndTheList) {
  Open(0);
  struct TStep {
    int Key;
    int32_t Selected;
    int ScrollPosition;
  } steps[] = {
      {Qt::Key_End, 59, 20}, {Qt::Key_Down, 59, 20},     {Qt::Key_Home, 0, 0},       {Qt::Key_Up, 0, 0},
      {Qt::Key_Right, 1, 1}, {Qt::Key_PageDown, 41, 20}, {Qt::Key_PageDown, 59, 20}, {Qt::Key_PageUp, 19, 19},
  };
  for (const TStep& step : steps) {
    Key(step.Key);
    EXPECT_EQ(Form.Diagram().LastIndex(), step.Selected);
    EXPECT_EQ(ScrollBar()->value(), step.ScrollPosition);
    EXPECT_EQ(Calls.back(), step.Selected);
    EXPECT_EQ(SelectedRowOffset(), Frames[step.Selected].Offset);
    EXPECT_EQ(Field("edFrame"), QString::number(step.Selected));
  }
  // After the last step the view starts at 19, so it ends at 19 + 40 - 1 = 58.
  EXPECT_EQ(Label("lbStart"), "19");
  EXPECT_EQ(Label("lbEnd"), "58");
  // Keys reach the graph from every control of the window.
  QTest::keyClick(Form.findChild<QLineEdit*>("edOffset"), Qt::Key_Home);
  EXPECT_EQ(Form.Diagram().LastIndex(), 0);
  QTest::keyClick(ScrollBar(), Qt::Key_End);
  EXPECT_EQ(Form.Diagram().LastIndex(), 59);
}

TEST_F(FrameGraphWindowTest, WheelScrollBarAndZoom) {
  Open(0);
  // A plain wheel notch moves one frame and a Ctrl notch moves one page of 40. Trace: 0 to 1, 1 to
  // 41, 41 to 40, 40 to 0.
  Wheel(-120);
  EXPECT_EQ(Form.Diagram().LastIndex(), 1);
  Wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(Form.Diagram().LastIndex(), 41);
  Wheel(120);
  EXPECT_EQ(Form.Diagram().LastIndex(), 40);
  Wheel(120, Qt::ControlModifier);
  EXPECT_EQ(Form.Diagram().LastIndex(), 0);

  ScrollBar()->setValue(7);
  EXPECT_EQ(Label("lbStart"), "7");
  EXPECT_EQ(Label("lbEnd"), "46");
  // Zooming out while scrolled to 7 widens the span to all 60 frames, so the scroll maximum drops
  // to 0 and the view resets to 0 through 59.
  QTest::mouseClick(Form.findChild<QPushButton*>("btnZoomOut"), Qt::LeftButton);
  EXPECT_EQ(Form.Diagram().View().Span(), 60);
  EXPECT_EQ(ScrollBar()->maximum(), 0);  // all 60 frames fit
  EXPECT_EQ(Label("lbStart"), "0");
  EXPECT_EQ(Label("lbEnd"), "59");
  QTest::mouseClick(Form.findChild<QPushButton*>("btnZoomIn"), Qt::LeftButton);
  EXPECT_EQ(Form.Diagram().View().Span(), 40);
  EXPECT_EQ(ScrollBar()->maximum(), 20);
}

TEST_F(FrameGraphWindowTest, ClickingABarMovesTheListAndSelectingARowSelectsTheBar) {
  Open(0);
  ClickBar(7);
  EXPECT_EQ(Form.Diagram().LastIndex(), 7);
  ASSERT_EQ(Calls, std::vector<int32_t>{7});
  EXPECT_EQ(Targets.back().Offset, Frames[7].Offset);
  EXPECT_EQ(Targets.back().Length, Frames[7].FrameSize);
  EXPECT_EQ(SelectedRowOffset(), Frames[7].Offset);
  EXPECT_EQ(Field("edType"), "P");
  // Frame 7 is in GOP 7 / 12 = 0.
  EXPECT_EQ(Field("edGOP"), "0");

  // The second slice of frame 30.
  int row = -1;
  // Takes a row strictly between the offsets of frames 30 and 31, which is frame 30's second slice
  // and not its first. This shows that any slice row selects its frame.
  for (int r = 0; r < NALList.count(); ++r)
    if (RowOffset(r) > Frames[30].Offset && RowOffset(r) < Frames[31].Offset) row = r;
  ASSERT_GE(row, 0);
  NALList.setCurrentRow(row);
  EXPECT_EQ(Form.Diagram().LastIndex(), 30);
  // Selecting from the list moves the graph without calling Select. Without that, Select would set
  // the row again and the two would feed each other.
  EXPECT_EQ(Calls.size(), 1u);  // no call back
  // Selecting frame 30 would scroll to 30, but the scroll position clamps at its maximum of 20.
  EXPECT_EQ(ScrollBar()->value(), 20);
  EXPECT_EQ(Field("edGOP"), "2");
  EXPECT_EQ(Field("edOffset"),
            QString("0x%1").arg(Frames[30].Offset, 16, 16, QChar('0')).toUpper().replace("0X", "0x"));
}

TEST_F(FrameGraphWindowTest, GOPGraphCountsGOPsAndSendsTheListToTheirFirstFrames) {
  Open(0);
  // Reopening the same form with list type 1 switches it to GOPs and reports the shown type
  // through ListTypeShown.
  Open(1);
  ASSERT_TRUE(Form.isVisible());
  EXPECT_EQ(Form.windowTitle(), "Stream GOP Graph");
  EXPECT_EQ(ListTypeShown, 1);
  ASSERT_EQ(Form.Diagram().BarCount(), kFrames / kGOPLength);
  EXPECT_EQ(Form.Diagram().LastIndex(), 0);
  EXPECT_EQ(Label("lbFrame"), "GOP #");
  EXPECT_FALSE(Form.findChild<QLineEdit*>("edType")->isVisibleTo(&Form));
  EXPECT_TRUE(Form.findChild<QLineEdit*>("edGOPFrameCount")->isVisibleTo(&Form));
  const QImage image = Form.Chart()->grab().toImage();
  for (int32_t i = 0; i < Form.Diagram().BarCount(); ++i)
    EXPECT_EQ(DrawnColour(image, i), ToQColor(i == 0 ? DarkenColour(kGraphGreen) : kGraphGreen)) << i;

  for (int32_t gop = 0; gop < kFrames / kGOPLength; ++gop) {
    ClickBar(gop);
    EXPECT_EQ(Field("edGOPFrameIdx"), QString::number(gop * kGOPLength));
    EXPECT_EQ(Field("edGOPFrameCount"), QString::number(kGOPLength));
    int32_t size = 0;
    // A GOP's size is the sum of its twelve frame sizes, while the hex target is only its first
    // frame.
    for (int32_t f = gop * kGOPLength; f < (gop + 1) * kGOPLength; ++f) size += Frames[f].FrameSize;
    EXPECT_EQ(Field("edSize"), QString::number(size));
    // The hex view selects the GOP's first frame.
    EXPECT_EQ(Targets.back().Offset, Frames[gop * kGOPLength].Offset);
    EXPECT_EQ(Targets.back().Length, Frames[gop * kGOPLength].FrameSize);
    EXPECT_EQ(SelectedRowOffset(), Frames[gop * kGOPLength].Offset);
  }
  NALList.setCurrentRow(NALList.count() - 1);
  // The last row belongs to frame 59, which lies in GOP 59 / 12 = 4.
  EXPECT_EQ(Form.Diagram().LastIndex(), 4);
}

TEST_F(FrameGraphWindowTest, WithoutAStreamNothingIsDrawnOrCalled) {
  // With no mapper the graph is empty. Keys and clicks then must not call Select, and no timer
  // runs.
  OpenStreamGraph(Form, 0, nullptr, nullptr, Select, std::nullopt, ListTypeShown);
  EXPECT_EQ(Form.Diagram().BarCount(), 0);
  for (int key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown}) Key(key);
  QTest::mouseClick(Form.Chart(), Qt::LeftButton, Qt::NoModifier, Form.Chart()->rect().center());
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(Field("edOffset"), "");
  EXPECT_FALSE(Form.TimerActive());

  // A stream loaded later, then closed.
  ReloadStreamGraph(Form, Mapper, nullptr, ListTypeShown);
  EXPECT_EQ(Form.Diagram().BarCount(), kFrames);
  ClearStreamGraph(Form);
  EXPECT_EQ(Form.Diagram().BarCount(), 0);
  EXPECT_EQ(ScrollBar()->maximum(), 0);
  EXPECT_EQ(Field("edType"), "");
}

TEST(FrameGraphWindow, TheTimerAppendsBarsUntilTheListIsComplete) {
  std::vector<TH264FrameRecord> source;
  for (int32_t i = 0; i < 30; ++i) source.push_back({i * 1000, 1000 - i, i % 3, 0});
  bool ready = false;
  TFrameDiagramFrm form;
  // The list source copies the current records each time it is polled and returns ready. While
  // ready is false the timer keeps polling and appends any new records.
  form.SetFrameDiagramForm(std::make_unique<TGraphList>(TGraphList::Frames([&](std::vector<TH264FrameRecord>& Out) {
                             Out = source;
                             return ready;
                           })),
                           nullptr, 0, "Stream Frame Graph", "Frame #");
  form.show();
  EXPECT_EQ(form.Diagram().BarCount(), 30);
  EXPECT_TRUE(form.TimerActive());
  for (int32_t i = 30; i < 100; ++i) source.push_back({i * 1000, 1000 - i, i % 3, 0});
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.Diagram().BarCount() == 100; }, 10000));
  EXPECT_TRUE(form.TimerActive());
  // With 100 bars and 40 shown, the scroll maximum is 100 - 40 = 60.
  EXPECT_EQ(form.findChild<QScrollBar*>("ScrollBar1")->maximum(), 60);
  source.push_back({100 * 1000, 5, 0, 1});
  ready = true;
  // Once the source returns true the timer stops.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.TimerActive(); }, 10000));
  EXPECT_EQ(form.Diagram().BarCount(), 101);        // the tick that found the list complete still appended
  EXPECT_EQ(form.Diagram().LeftAxis().Minimum, 0);  // the value axis starts at 0, whatever the smallest bar
}

}  // namespace
}  // namespace velarin::gui
