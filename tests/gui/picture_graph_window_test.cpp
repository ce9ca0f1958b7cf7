// The bitrate, CPB buffer and QP graphs in the main window's graph window on
// a real x264 stream with a NAL HRD (constant rate, fixed GOP of 12 with B
// frames): chosen from the Stream Graph menu, filled from the picture
// timeline, limit lines drawn at their values' rows in their colours, each
// picture's QP bar in its slice type's colour, the selection following the
// NAL list both ways, and the graph shown kept in the settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/hrd_model.h"
#include "fixtures.h"
#include "frame_chart.h"
#include "frame_diagram_form.h"
#include "nal_list_view.h"
#include "picture_chart.h"
#include "picture_timeline_form.h"
#include "window_fixture.h"

namespace velarin::gui {
namespace {

constexpr int kFrames = 48;
constexpr double kBitRate = 400000;  // --vbv-maxrate 400 (kbit/s)

struct TGraphMenu {
  const char* Action;
  int32_t ListType;
  const char* Caption;
};
constexpr TGraphMenu kGraphs[] = {
    {"BitrateGraph1", 2, "Bitrate Graph"}, {"CPBBufferGraph1", 3, "CPB Buffer Graph"}, {"QPGraph1", 4, "QP Graph"}};

class PictureGraphWindow : public TWindowFixture {
 protected:
  std::string Stream() {
    return test::X264Stream("gui_picture_graphs.264",
                            "--keyint 12 --min-keyint 12 --no-scenecut --bframes 2 --b-adapt 0 --bitrate 400 "
                            "--vbv-maxrate 400 --vbv-bufsize 800 --nal-hrd cbr",
                            kFrames);
  }
  TFrameDiagramFrm& Graph() { return *Form->FrameDiagramForm(); }
  // Opens a graph and lets its timer catch up with the indexed stream.
  TFrameDiagramFrm& Open(const char* Action) {
    Form->Action(Action)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Graph().Timeline() != nullptr && Graph().Timeline()->Ready(); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Graph().PictureGraph().Count() == kFrames; }, 5000));
    return Graph();
  }
  QImage Painted() { return Graph().PictureChart()->grab().toImage(); }
  // Whether a row of the plot carries Colour across most of its width.
  bool RowHasColour(const QImage& Image, int Row, const QColor& Colour) {
    const QRect plot = Graph().PictureChart()->PlotRect();
    int hits = 0;
    for (int x = plot.left(); x <= plot.right(); ++x) hits += Image.pixelColor(x, Row) == Colour ? 1 : 0;
    return hits > plot.width() / 2;
  }
  QString Field(const char* Name) { return Graph().findChild<QLineEdit*>(Name)->text(); }
};

TEST_F(PictureGraphWindow, EachGraphFromTheMenuWithItsLimits) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg is not installed";
  Start(stream);
  WaitForIndexer();
  for (const TGraphMenu& menu : kGraphs) {
    TFrameDiagramFrm& graph = Open(menu.Action);
    SCOPED_TRACE(menu.Caption);
    EXPECT_TRUE(graph.isVisible());
    EXPECT_EQ(graph.windowTitle(), menu.Caption);
    EXPECT_EQ(Form->FrameDiagramListType(), menu.ListType);
    EXPECT_TRUE(graph.PictureChart()->isVisible());
    EXPECT_FALSE(graph.Chart()->isVisible());
    // The first picture selected, its fields filled.
    EXPECT_EQ(graph.PictureGraph().LastIndex(), 0);
    EXPECT_EQ(Field("edFrame"), "0");
    EXPECT_EQ(Field("edType"), "I");
    EXPECT_FALSE(Field("edValue").isEmpty());
  }

  // Bitrate: the stream's HRD bit_rate in orange at its row; the level's
  // MaxBR named above the graph.
  TFrameDiagramFrm& bitrate = Open("BitrateGraph1");
  const TPictureGraphData& rates = bitrate.PictureGraph().Data();
  ASSERT_GE(rates.Limits.size(), 1u);
  const auto hrd = std::find_if(rates.Limits.begin(), rates.Limits.end(),
                                [](const TGraphLimit& l) { return l.Colour == kGraphOrange; });
  ASSERT_NE(hrd, rates.Limits.end());
  EXPECT_DOUBLE_EQ(hrd->Value, kBitRate);
  EXPECT_NE(rates.Note.find("MaxBR"), std::string::npos);
  QImage image = Painted();
  EXPECT_TRUE(RowHasColour(image, bitrate.PictureChart()->RowOfValue(kBitRate), ToQColor(kGraphOrange)));
  // Every window rate lies within the graph: the scale reaches above the highest.
  EXPECT_GE(bitrate.PictureGraph().AxisMaximum(), rates.DataMax);

  // CPB: the buffer size of the NAL schedule in red, no underflow or overflow.
  TFrameDiagramFrm& cpb = Open("CPBBufferGraph1");
  const TPictureGraphData& buffer = cpb.PictureGraph().Data();
  ASSERT_EQ(buffer.Limits.size(), 1u);
  EXPECT_DOUBLE_EQ(buffer.Limits[0].Value, 800000);
  EXPECT_EQ(buffer.Limits[0].Label, "CpbSize NAL 0");
  EXPECT_EQ(buffer.Note.find("Assumed"), std::string::npos);
  EXPECT_NE(buffer.Note.find("0 underflows, 0 overflows"), std::string::npos);
  for (const TGraphPoint& p : buffer.Points) {
    EXPECT_EQ(p.Event, THrdEvent::None);
    EXPECT_LE(p.High, 800000 + 1);  // the model's own overflow test allows a bit of rounding
    EXPECT_GE(p.Low, 0);
  }
  auto* schedule = cpb.findChild<QComboBox*>("cbSchedule");
  ASSERT_NE(schedule, nullptr);
  EXPECT_TRUE(schedule->isVisible());
  EXPECT_EQ(schedule->currentText(), "NAL 0");
  image = Painted();
  EXPECT_TRUE(RowHasColour(image, cpb.PictureChart()->RowOfValue(800000), ToQColor(kGraphRed)));

  // QP: each picture's bar in its slice type's colour at its QP's row (the
  // lowest row of the bar: the mean's black row may cover the others).
  TFrameDiagramFrm& qp = Open("QPGraph1");
  EXPECT_FALSE(qp.findChild<QComboBox*>("cbSchedule")->isVisible());
  image = Painted();
  const auto& points = qp.PictureGraph().Data().Points;
  for (int64_t i = 0; i < static_cast<int64_t>(points.size()); ++i) {
    const TGraphPoint& p = points[static_cast<size_t>(i)];
    const int low = qp.PictureChart()->RowOfValue(p.Low);
    const int row = low == qp.PictureChart()->RowOfValue(p.High) ? low + 1 : low;
    EXPECT_EQ(image.pixelColor(qp.PictureChart()->PictureCentre(i) - 1, row), ToQColor(FrameTypeColour(p.FrameType)))
        << "picture " << i;
  }
  EXPECT_EQ(points[0].FrameType, 0);
  EXPECT_EQ(points[1].FrameType, 1);  // decode order I P B B P ...
  EXPECT_EQ(points[2].FrameType, 2);
}

TEST_F(PictureGraphWindow, SelectionFollowsTheNalListBothWays) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg is not installed";
  Start(stream);
  WaitForIndexer();
  TFrameDiagramFrm& graph = Open("QPGraph1");
  const auto& points = graph.PictureGraph().Data().Points;
  // A click on picture 7 moves the NAL list to the picture's first unit.
  TPictureChart* chart = graph.PictureChart();
  QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint(chart->PictureCentre(7), chart->height() / 2));
  EXPECT_EQ(graph.PictureGraph().LastIndex(), 7);
  ASSERT_GE(Form->ListView()->SelectedRow(), 0);
  EXPECT_EQ(Form->Document().Page().Packs[Form->ListView()->SelectedRow()].Offset, points[7].Offset);
  EXPECT_EQ(Field("edFrame"), "7");
  // A key in the graph moves on, and the list with it.
  QTest::keyClick(chart, Qt::Key_Right);
  EXPECT_EQ(graph.PictureGraph().LastIndex(), 8);
  EXPECT_EQ(Form->Document().Page().Packs[Form->ListView()->SelectedRow()].Offset, points[8].Offset);
  // Moving down the list marks the picture holding the selected unit.
  for (int step = 0; step < 12; ++step) {
    QTest::keyClick(Form->ListView(), Qt::Key_Down);
    const int row = Form->ListView()->SelectedRow();
    ASSERT_GE(row, 0);
    const int64_t unit = Form->Document().Page().Packs[row].Offset;
    const std::optional<int64_t> picture = graph.PictureGraph().IndexOfOffset(unit);
    ASSERT_TRUE(picture.has_value()) << "unit at " << unit;
    EXPECT_EQ(graph.PictureGraph().LastIndex(), *picture) << "unit at " << unit;
    EXPECT_GE(points[static_cast<size_t>(*picture)].Offset + points[static_cast<size_t>(*picture)].Size, unit);
  }
  EXPECT_GT(graph.PictureGraph().LastIndex(), 8);
  // Zoomed in, a selection out of view scrolls to it.
  graph.findChild<QPushButton*>("btnZoomIn")->click();
  EXPECT_EQ(graph.PictureGraph().Span(), TPictureGraph::kMinSpan);
  QTest::keyClick(chart, Qt::Key_End);
  EXPECT_EQ(graph.PictureGraph().LastIndex(), kFrames - 1);
  EXPECT_EQ(graph.PictureGraph().First(), kFrames - TPictureGraph::kMinSpan);
  EXPECT_EQ(Form->Document().Page().Packs[Form->ListView()->SelectedRow()].Offset, points[kFrames - 1].Offset);
}

// The room a line edit draws its text in, worked out as the line edit does:
// its style's contents rectangle less the text margins and the two pixels
// the line edit keeps on each side.
int TextRoom(const QLineEdit& Field) {
  QStyleOptionFrame option;
  option.initFrom(&Field);
  option.rect = Field.contentsRect();
  option.lineWidth = Field.hasFrame() ? Field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &Field) : 0;
  const QRect contents = Field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &Field);
  return contents.width() - Field.textMargins().left() - Field.textMargins().right() - 2 * 2;
}

// The values of every picture of every picture graph are whole in their
// field, and the field lies inside the graph, in the main window at
// 1280x800 with the graph docked where it opens, beside the picture table.
TEST_F(PictureGraphWindow, ValueFieldShowsItsWholeText) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg is not installed";
  Start(stream);
  Form->resize(1280, 800);
  WaitForIndexer();
  Form->Action("PictureTimeline1")->trigger();
  for (const TGraphMenu& menu : kGraphs) {
    SCOPED_TRACE(menu.Caption);
    TFrameDiagramFrm& graph = Open(menu.Action);
    auto* value = graph.findChild<QLineEdit*>("edValue");
    TPictureChart* chart = graph.PictureChart();
    QTest::keyClick(chart, Qt::Key_Home);
    for (int picture = 0; picture < kFrames; ++picture) {
      SCOPED_TRACE(picture);
      ASSERT_EQ(graph.PictureGraph().LastIndex(), picture);
      // The window grows to its new minimum once the dock has laid it out.
      ASSERT_TRUE(QTest::qWaitFor([&] { return graph.width() >= graph.minimumWidth(); }, 5000));
      ASSERT_FALSE(value->text().isEmpty());
      EXPECT_GE(TextRoom(*value), value->fontMetrics().horizontalAdvance(value->text())) << value->text().toStdString();
      EXPECT_LE(value->geometry().right(), graph.width());
      QTest::keyClick(chart, Qt::Key_Right);
    }
  }
}

// A click in the picture table moves each picture graph to that picture, as a
// move in the NAL list does (the list, moved by the table, does not tell them).
TEST_F(PictureGraphWindow, TheTimelineMovesThePictureGraphs) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg is not installed";
  Start(stream);
  WaitForIndexer();
  Form->Action("PictureTimeline1")->trigger();
  TPictureTimelineFrm& table = *Form->PictureTimelineForm();
  ASSERT_TRUE(QTest::qWaitFor([&] { return table.Table()->model()->rowCount() == kFrames; }, 20000));
  for (const TGraphMenu& menu : kGraphs) {
    SCOPED_TRACE(menu.Caption);
    TFrameDiagramFrm& graph = Open(menu.Action);
    for (const int row : {17, 5, 40}) {
      const QModelIndex cell = table.Table()->model()->index(row, 2);
      table.Table()->scrollTo(cell);
      QTest::mouseClick(table.Table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                        table.Table()->visualRect(cell).center());
      const int64_t picture = table.Table()->model()->index(row, 0).data().toLongLong();
      const int64_t offset = table.Timeline()->Pictures()[static_cast<size_t>(picture)].Offset;
      EXPECT_EQ(Form->Document().Page().Packs[Form->ListView()->SelectedRow()].Offset, offset) << row;
      const int64_t shown = graph.PictureGraph().LastIndex();
      ASSERT_GE(shown, 0) << row;
      EXPECT_EQ(graph.PictureGraph().Data().Points[static_cast<size_t>(shown)].Offset, offset) << row;
      EXPECT_EQ(Field("edFrame"), QString::number(shown)) << row;
    }
  }
}

TEST_F(PictureGraphWindow, GraphShownIsKeptInTheSettings) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg is not installed";
  for (const TGraphMenu& menu : kGraphs) {
    SCOPED_TRACE(menu.Caption);
    {
      Start();
      Form->Action(menu.Action)->trigger();
      Form->GraphDock()->setFloating(true);
      // The dock wholly on the offscreen screen (800 x 600), whatever width it had docked.
      Form->GraphDock()->setGeometry(40, 111, 700, 400);
      Form->close();
      Form.reset();
    }
    EXPECT_EQ(QSettings("Torvane", "Carnoval").value("FrameInspectorShowing").toInt(), menu.ListType + 1);
    Start(stream);
    ASSERT_TRUE(Graph().isVisible());
    EXPECT_EQ(Graph().windowTitle(), menu.Caption);
    EXPECT_EQ(Form->FrameDiagramListType(), menu.ListType);
    EXPECT_TRUE(Form->GraphDock()->isFloating());
    EXPECT_EQ(Form->GraphDock()->geometry().topLeft(), QPoint(40, 111));
    WaitForIndexer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Graph().PictureGraph().Count() == kFrames; }, 20000));
    Form->close();
    Form.reset();
  }
}

}  // namespace
}  // namespace velarin::gui
