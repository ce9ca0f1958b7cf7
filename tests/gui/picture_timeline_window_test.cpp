// The "Picture Timeline" window in the main window on a real x264 stream with
// B frames: the table fills from the indexer, sorts by display order, and its
// selection and the NAL list's follow each other.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>
#include <thread>

#include "document/nal_page.h"
#include "fixtures.h"
#include "frame_diagram_form.h"
#include "index/h264_mapper_thread.h"
#include "nal_list_view.h"
#include "picture_timeline_form.h"
#include "scripted_prompt.h"
#include "velarin_form.h"
#include "window_fixture.h"

namespace velarin::gui {
namespace {

constexpr int kFrames = 36;

class PictureTimelineWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FSettingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettingsDir.path());
    const std::string stream =
        test::X264Stream("gui_timeline.264", "--keyint 12 --min-keyint 12 --bframes 3 --b-pyramid normal", kFrames);
    if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg is not installed";
    Form = std::make_unique<TVelarinForm>(Prompt);
    Form->SetCommandLineFile(QString::fromStdString(stream));
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QCoreApplication::processEvents();  // the command-line file opens once the window is exposed
    TH264MapperThread* mapper = Form->Document().Mapper();
    ASSERT_NE(mapper, nullptr);
    while (!mapper->Finished() && mapper->Running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(mapper->Finished());
  }
  void TearDown() override {
    if (Form) Form->close();
  }
  TPictureTimelineFrm& Open() {
    Form->findChild<QAction*>("PictureTimeline1")->trigger();
    TPictureTimelineFrm& window = *Form->PictureTimelineForm();
    window.Refresh();  // the timer's next tick, without waiting for it
    return window;
  }
  int64_t RowPicture(const TPictureTimelineFrm& Window, int Row) const {
    return Window.Table()->model()->index(Row, 0).data().toLongLong();
  }

  QTemporaryDir FSettingsDir;
  test::TScriptedPrompt Prompt;
  std::unique_ptr<TVelarinForm> Form;
};

TEST_F(PictureTimelineWindow, FillsAndSortsByDisplayOrder) {
  TPictureTimelineFrm& window = Open();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Picture Timeline");
  ASSERT_TRUE(window.Timeline()->Ready());
  EXPECT_FALSE(window.TimerActive());
  QAbstractItemModel* model = window.Table()->model();
  ASSERT_EQ(model->rowCount(), kFrames);
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "display_order");
  EXPECT_EQ(window.findChild<QLabel*>("PictureStatus")->text(), "36 pictures");
  // Decode order first: I P B ... with the B frames' display order before their P.
  bool reordered = false;
  for (int row = 0; row < kFrames; ++row) {
    EXPECT_EQ(RowPicture(window, row), row);
    reordered |= model->index(row, 1).data().toInt() != row;
  }
  EXPECT_TRUE(reordered);
  window.Table()->sortByColumn(1, Qt::AscendingOrder);
  for (int row = 0; row < kFrames; ++row) EXPECT_EQ(model->index(row, 1).data().toInt(), row);
  window.Table()->sortByColumn(0, Qt::AscendingOrder);
  EXPECT_EQ(RowPicture(window, 5), 5);
}

TEST_F(PictureTimelineWindow, SelectionFollowsBothWays) {
  TPictureTimelineFrm& window = Open();
  const auto& pictures = window.Timeline()->Pictures();
  ASSERT_EQ(pictures.size(), static_cast<size_t>(kFrames));
  // A row of the table moves the NAL list to the picture's first unit.
  window.Table()->selectRow(7);
  EXPECT_EQ(Form->Document().Page().Packs[0].Offset, pictures[7].Offset);
  // The table writes the offset as the list does.
  const int offsetColumn = static_cast<int>(TNALColumn::Offset);
  EXPECT_EQ(window.Table()->model()->headerData(2, Qt::Horizontal).toString(), "offset");
  EXPECT_EQ(window.Table()->model()->index(7, 2).data().toString(),
            Form->ListView()->model()->index(0, offsetColumn).data().toString());
  EXPECT_EQ(window.Table()->model()->index(7, 2).data().toString().toLongLong(nullptr, 0), pictures[7].Offset);
  EXPECT_GT(window.Table()->columnWidth(2),
            window.Table()->fontMetrics().horizontalAdvance(window.Table()->model()->index(7, 2).data().toString()));
  // Moving in the list selects the row of the picture holding the selected unit.
  for (int step = 0; step < 4; ++step) {
    QTest::keyClick(Form->ListView(), Qt::Key_Down);
    const int listRow = Form->ListView()->SelectedRow();
    ASSERT_GE(listRow, 0);
    const int64_t unit = Form->Document().Page().Packs[listRow].Offset;
    const int64_t picture = FindPictureAt(pictures, unit);
    ASSERT_GE(picture, 0);
    EXPECT_EQ(RowPicture(window, window.Table()->currentIndex().row()), picture) << "unit at " << unit;
  }
  // Sorted by display order, a list selection still finds its picture's row.
  window.Table()->sortByColumn(1, Qt::AscendingOrder);
  QTest::keyClick(Form->ListView(), Qt::Key_Down);
  const int64_t unit = Form->Document().Page().Packs[Form->ListView()->SelectedRow()].Offset;
  EXPECT_EQ(RowPicture(window, window.Table()->currentIndex().row()), FindPictureAt(pictures, unit));
}

// The picture graphs and the table show one timeline of the stream: opening
// a graph, switching graphs or choosing the window again parses nothing anew
// and keeps the table's order; another stream brings a new timeline.
TEST_F(PictureTimelineWindow, GraphsAndTableShareOneTimeline) {
  TPictureTimelineFrm& window = Open();
  const TPictureTimelineBuilder* shared = window.Timeline();
  ASSERT_NE(shared, nullptr);
  for (const char* graph : {"BitrateGraph1", "QPGraph1", "CPBBufferGraph1"}) {
    SCOPED_TRACE(graph);
    Form->findChild<QAction*>(graph)->trigger();
    const TStreamTimeline* shown = Form->FrameDiagramForm()->Timeline();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Builder(), shared);
  }
  // In display order the second row is a B picture decoded after its P.
  window.Table()->sortByColumn(1, Qt::AscendingOrder);
  const int64_t secondShown = RowPicture(window, 1);
  ASSERT_NE(secondShown, 1);
  Open();
  EXPECT_EQ(window.Timeline(), shared);
  EXPECT_EQ(RowPicture(window, 1), secondShown);
  EXPECT_EQ(window.Table()->model()->rowCount(), kFrames);

  // The file opened again (by the document's own name, as a reload does) is a
  // new document: both windows move to its timeline.
  ASSERT_TRUE(Form->LoadFile(Form->Document().FileName(), true));
  TH264MapperThread* mapper = Form->Document().Mapper();
  ASSERT_NE(mapper, nullptr);
  while (!mapper->Finished() && mapper->Running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  window.Refresh();
  ASSERT_NE(window.Timeline(), nullptr);
  EXPECT_EQ(Form->FrameDiagramForm()->Timeline()->Builder(), window.Timeline());
  EXPECT_EQ(window.Table()->model()->rowCount(), kFrames);
}

// The window's place and size are kept from one run to the next.
class PictureTimelinePlace : public TWindowFixture {};

TEST_F(PictureTimelinePlace, KeptInTheSettings) {
  {
    TVelarinForm& form = Start();
    form.findChild<QAction*>("PictureTimeline1")->trigger();
    form.TimelineDock()->setFloating(true);
    form.TimelineDock()->setGeometry(15, 90, 777, 333);  // on the offscreen screen (800 x 600)
    form.close();
    Form.reset();
  }
  QSettings stored("Torvane", "Carnoval");
  EXPECT_EQ(stored.value("PictureTimelineLeft").toInt(), 15);
  EXPECT_EQ(stored.value("PictureTimelineTop").toInt(), 90);
  EXPECT_EQ(stored.value("PictureTimelineWidth").toInt(), 777);
  EXPECT_EQ(stored.value("PictureTimelineHeight").toInt(), 333);
  TVelarinForm& form = Start();
  EXPECT_TRUE(form.TimelineDock()->isVisible());
  EXPECT_TRUE(form.TimelineDock()->isFloating());
  EXPECT_EQ(form.TimelineDock()->geometry(), QRect(15, 90, 777, 333));
}

}  // namespace
}  // namespace velarin::gui
