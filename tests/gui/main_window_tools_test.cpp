// The stream editing tools and the frame/GOP graph window, driven through the
// main window's own menus, pop-up menu, list and graph, on x264 streams; the
// dialogs are answered by the test.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <filesystem>
#include <thread>

#include "dialog_answerer.h"
#include "fixtures.h"
#include "frame_chart.h"
#include "frame_diagram_form.h"
#include "hex_edit_form.h"
#include "hex_view.h"
#include "index/h264_mapper_thread.h"
#include "nal_list_view.h"
#include "nal_split.h"
#include "scripted_prompt.h"
#include "velarin_form.h"
#include "window_fixture.h"

namespace velarin::gui {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

constexpr int kFrames = 60;
constexpr int kGOPLength = 12;
constexpr const char* kOpenGenerated = "The operation has completed. Do you want to open the newly generated file?";

// Two slices per frame, a fixed GOP of twelve frames with two B frames.
std::string GraphStream() {
  return test::X264Stream(
      "graph_gop12_b2_slices2.264",
      "--keyint 12 --min-keyint 12 --no-scenecut --bframes 2 --b-adapt 0 --b-pyramid none --slices 2", kFrames);
}

struct TUnit {
  size_t Offset;
  size_t Length;
  int Type;
};

// The units of an Annex B stream by the reference split.
std::vector<TUnit> SplitUnits(const TBytes& Bytes) {
  std::vector<TUnit> units;
  for (const test::TNALSpan& unit : test::SplitNALUnits(Bytes)) units.push_back({unit.Offset, unit.Size(), unit.Type});
  return units;
}

TBytes WithoutType(const TBytes& Bytes, int Type) {
  TBytes kept;
  for (const TUnit& unit : SplitUnits(Bytes))
    if (unit.Type != Type)
      kept.insert(kept.end(), Bytes.begin() + unit.Offset, Bytes.begin() + unit.Offset + unit.Length);
  return kept;
}

int CountOfType(const TBytes& Bytes, int Type) {
  int count = 0;
  for (const TUnit& unit : SplitUnits(Bytes)) count += unit.Type == Type;
  return count;
}

class MainWindowTools : public TWindowFixture {
 protected:
  // A copy of Source in the test's own folder, so that tools may write and edit there.
  std::string Copy(const std::string& Source, const std::string& Name) {
    const std::string path = File(Name);
    fs::copy_file(Source, path, fs::copy_options::overwrite_existing);
    return path;
  }
  std::vector<TH264FrameRecord> Frames() {
    std::vector<TH264FrameRecord> frames;
    Form->Document().Mapper()->GetH264FramesList(frames);
    return frames;
  }
  // The frame holding byte Offset.
  static int32_t FrameOf(const std::vector<TH264FrameRecord>& Frames, int64_t Offset) {
    int32_t frame = -1;
    for (size_t i = 0; i < Frames.size(); ++i)
      if (Frames[i].Offset <= Offset) frame = static_cast<int32_t>(i);
    return frame;
  }
  QString Cell(int Row, int Column) const { return Form->ListView()->model()->index(Row, Column).data().toString(); }
  int Rows() const { return Form->ListView()->model()->rowCount(); }
  int64_t RowOffset(int Row) const { return Form->Document().Page().Packs[Row].Offset; }
  void ClickRow(int Row) {
    TNALListView* list = Form->ListView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(Row, 2)).center());
  }
  void ListKey(int Key) { QTest::keyClick(Form->ListView(), static_cast<Qt::Key>(Key)); }
  // Opens the list's pop-up menu over Row as a right click does, and picks the item with Caption.
  void PopupItem(int Row, const QString& Caption) {
    TNALListView* list = Form->ListView();
    const QPoint at = list->visualRect(list->model()->index(Row, 2)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    QMenu* popup = Form->ListPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 5000));
    for (QAction* action : popup->actions())
      if (action->text() == Caption) {
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(action).center());
        return;
      }
    ADD_FAILURE() << "no pop-up item " << Caption.toStdString();
  }
  TFrameDiagramFrm& Graph() const { return *Form->FrameDiagramForm(); }
  void ClickBar(int32_t Index) {
    TFrameChart* chart = Graph().Chart();
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier,
                      QPoint(chart->BarCentre(Index), chart->PlotRect().center().y()));
  }
  void GraphKey(int Key) { QTest::keyClick(Graph().Chart(), static_cast<Qt::Key>(Key)); }
};

TEST_F(MainWindowTools, ToolsAreEnabledAndThePopupOffersEditExtractCopy) {
  TVelarinForm& form = Start();
  for (const char* name : {"HexEditSelectedAU1", "ExtractSelectedAU1", "RemoveSEI1", "RemoveAUD1",
                           "RemovenonIDRSlices1", "RemoveSPS1", "RemovePPS1", "StreamFrameGraph1", "StreamGOPGraph1"}) {
    QAction* action = form.Action(name);
    ASSERT_NE(action, nullptr) << name;
    EXPECT_TRUE(action->isEnabled()) << name;
  }
  EXPECT_EQ(form.Action("RemovenonIDRSlices1")->text(), "Remove non-IDR Slices");
  QStringList popup;
  for (QAction* action : form.ListPopup()->actions()) popup << action->text();
  EXPECT_EQ(popup, (QStringList{"Hex Edit Selected AU", "Extract Selected AU", "Copy"}));
  // The graph window exists from the start, hidden.
  ASSERT_NE(form.FrameDiagramForm(), nullptr);
  EXPECT_FALSE(form.FrameDiagramForm()->isVisible());
  // Without a document every tool says so and writes nothing.
  test::TDialogAnswerer answerer(File("never.264"), [](const QString&) { return QMessageBox::Ok; });
  for (const char* name : {"RemoveSEI1", "ExtractSelectedAU1", "HexEditSelectedAU1"}) form.Action(name)->trigger();
  EXPECT_EQ(Prompt.Texts(), std::vector<std::string>(3, "There is no file loaded."));
  EXPECT_EQ(answerer.SaveDialogs, 0);
  EXPECT_FALSE(fs::exists(File("never.264")));
}

TEST_F(MainWindowTools, RemoveCommandsWriteTheFilteredStreamAndOfferIt) {
  const std::string fixture = GraphStream();
  if (fixture.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::string source = Copy(fixture, "in.264");
  const TBytes in = test::ReadWholeFile(source);
  ASSERT_GT(CountOfType(in, 6), 0);  // x264 writes its settings as an SEI
  TVelarinForm& form = Start(source);
  ASSERT_EQ(Cell(2, 3), "SEI");

  // Remove SEI, answered Yes: the window now shows the generated stream.
  const std::string noSei = File("no-sei.264");
  {
    test::TDialogAnswerer answerer(noSei, [](const QString&) { return QMessageBox::Ok; });
    Prompt.Answers = {true};
    form.Action("RemoveSEI1")->trigger();
    EXPECT_EQ(answerer.SaveDialogs, 1);
    EXPECT_TRUE(answerer.Asked.empty());
  }
  EXPECT_EQ(Prompt.Texts(), std::vector<std::string>{kOpenGenerated});
  const TBytes out = test::ReadWholeFile(noSei);
  EXPECT_EQ(CountOfType(out, 6), 0);
  EXPECT_EQ(out, WithoutType(in, 6));
  EXPECT_EQ(test::ReadWholeFile(source), in);
  EXPECT_EQ(form.Document().FileName(), noSei);
  EXPECT_EQ(form.windowTitle(), QString::fromStdString("Velarin (" + noSei + ")"));
  EXPECT_EQ(Cell(2, 3), "Coded slice of an IDR picture");
  EXPECT_EQ(form.ListView()->SelectedRow(), 0);
  EXPECT_EQ(form.Tree().DepthFirstTexts().at(3), "nal_unit_type                        : 7 (5 bits)");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Remove non-IDR Slices over an existing file, replace confirmed, not opened:
  // the window stays on the stream it showed.
  const std::string idrOnly = File("idr-only.264");
  fs::copy_file(source, idrOnly);
  {
    test::TDialogAnswerer answerer(idrOnly, [](const QString&) { return QMessageBox::Ok; });
    Prompt.Seen.clear();
    Prompt.Answers = {false};
    form.Action("RemovenonIDRSlices1")->trigger();
    EXPECT_EQ(answerer.Asked,
              std::vector<std::string>{"The file " + idrOnly + " already exists. Do you want to replace it?"});
  }
  EXPECT_EQ(Prompt.Texts(), std::vector<std::string>{kOpenGenerated});
  const TBytes idr = test::ReadWholeFile(idrOnly);
  EXPECT_EQ(idr, WithoutType(out, 1));
  EXPECT_EQ(CountOfType(idr, 5), 2 * kFrames / kGOPLength);
  EXPECT_EQ(form.Document().FileName(), noSei);
  EXPECT_EQ(Cell(0, 3), "Sequence parameter set");
}

TEST_F(MainWindowTools, ExtractFromThePopupWritesExactlyTheSelectedUnit) {
  const std::string fixture = GraphStream();
  if (fixture.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::string source = Copy(fixture, "in.264");
  const TBytes in = test::ReadWholeFile(source);
  const std::vector<TUnit> units = SplitUnits(in);
  TVelarinForm& form = Start(source);
  ClickRow(4);  // the second slice of the IDR picture
  ASSERT_EQ(form.ListView()->SelectedRow(), 4);
  ASSERT_EQ(RowOffset(4), static_cast<int64_t>(units[4].Offset));

  const std::string target = File("au.264");
  {
    test::TDialogAnswerer answerer(target, [](const QString&) { return QMessageBox::Ok; });
    Prompt.Answers = {false};
    PopupItem(4, "Extract Selected AU");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Prompt.Seen.empty(); }, 10000));
    EXPECT_EQ(answerer.SaveDialogs, 1);
  }
  EXPECT_EQ(Prompt.Texts(), std::vector<std::string>{kOpenGenerated});
  EXPECT_EQ(test::ReadWholeFile(target),
            TBytes(in.begin() + units[4].Offset, in.begin() + units[4].Offset + units[4].Length));
  EXPECT_EQ(form.Document().FileName(), source);

  // The generated file opened: the window shows the one unit.
  const std::string second = File("au2.264");
  {
    test::TDialogAnswerer answerer(second, [](const QString&) { return QMessageBox::Ok; });
    Prompt.Seen.clear();
    Prompt.Answers = {true};
    ClickRow(1);
    form.Action("ExtractSelectedAU1")->trigger();
  }
  EXPECT_EQ(test::ReadWholeFile(second),
            TBytes(in.begin() + units[1].Offset, in.begin() + units[1].Offset + units[1].Length));
  EXPECT_EQ(form.Document().FileName(), second);
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 3), "Picture parameter set");

  // A scroll-bar action leaves no row selected.
  form.ListScrollBar()->setValue(0);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(form.ListScrollBar(), &release);
  ASSERT_EQ(form.ListView()->SelectedRow(), -1);
  Prompt.Seen.clear();
  form.Action("ExtractSelectedAU1")->trigger();
  form.Action("HexEditSelectedAU1")->trigger();
  EXPECT_EQ(Prompt.Texts(), std::vector<std::string>(2, "There is no AU selected."));
}

TEST_F(MainWindowTools, HexEditOfTheSelectedUnitSavesAndReloads) {
  const std::string fixture = GraphStream();
  if (fixture.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::string source = Copy(fixture, "in.264");
  const TBytes in = test::ReadWholeFile(source);
  TVelarinForm& form = Start(source);
  ClickRow(2);
  ASSERT_EQ(Cell(2, 3), "SEI");
  const TNALPack sei = form.Document().Page().Packs[2];
  const int64_t changed = sei.Offset + 10;  // inside the SEI's UUID
  ASSERT_NE(in[changed], 0x7E);

  QString title;
  test::TDialogAnswerer answerer(
      "", [](const QString&) { return QMessageBox::Ok; },
      [&](QDialog* Dialog) {
        auto* editor = qobject_cast<THexEditForm*>(Dialog);
        ASSERT_NE(editor, nullptr);
        title = editor->windowTitle();
        const int64_t p = sei.Offset % 16 + (changed - sei.Offset);
        editor->Model()->setData(editor->Model()->index(static_cast<int>(p / 16), static_cast<int>(p % 16)), "7E",
                                 Qt::EditRole);
        editor->bbtnOK->click();
      });
  Prompt.Answers = {true, true};
  PopupItem(2, "Hex Edit Selected AU");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Prompt.Seen.size() == 2; }, 10000));
  EXPECT_EQ(answerer.OtherDialogs, 1);
  EXPECT_EQ(title, "Hex Edit [SEI]");
  EXPECT_EQ(Prompt.Texts(), (std::vector<std::string>{"This action will permanently change the file content. Are you "
                                                      "sure you want to save all changes?",
                                                      "Do you want to reload the file with the new changes?"}));
  TBytes expected = in;
  expected[changed] = 0x7E;
  EXPECT_EQ(test::ReadWholeFile(source), expected);
  // Reloaded: the same file, the list where it was, and the hex view shows the new byte.
  EXPECT_EQ(form.Document().FileName(), source);
  EXPECT_EQ(form.ListView()->SelectedRow(), 2);
  EXPECT_EQ(RowOffset(0), 0);
  ClickRow(2);
  const int64_t lineStart = changed - changed % 16;
  const QStringList lines = form.HexEdit()->toPlainText().split('\n');
  const QString prefix = QString::asprintf("0x%016llX   ", static_cast<long long>(lineStart));
  const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& L) { return L.startsWith(prefix); });
  ASSERT_NE(line, lines.end()) << form.HexEdit()->toPlainText().toStdString();
  EXPECT_EQ(line->mid(21 + 3 * static_cast<int>(changed % 16), 2), "7E") << line->toStdString();
}

// Deep in the stream, the reload keeps the page and the row the edited unit was on.
TEST_F(MainWindowTools, HexEditReloadKeepsTheListWhereItWas) {
  const std::string fixture = GraphStream();
  if (fixture.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::string source = Copy(fixture, "in.264");
  TVelarinForm& form = Start(source);
  WaitForIndexer();
  ASSERT_TRUE(form.GoToText("60"));
  for (int step = 0; step < 3; ++step) ListKey(Qt::Key_Down);
  const int row = form.ListView()->SelectedRow();
  ASSERT_GT(row, 0);
  const int64_t pageStart = RowOffset(0);
  ASSERT_GT(pageStart, 0);
  const TNALPack unit = form.Document().Page().Packs[row];
  const int64_t changed = unit.Offset + unit.Length - 1;  // in the slice data
  const TBytes in = test::ReadWholeFile(source);
  ASSERT_NE(in[changed], 0x7E);

  test::TDialogAnswerer answerer(
      "", [](const QString&) { return QMessageBox::Ok; },
      [&](QDialog* Dialog) {
        auto* editor = qobject_cast<THexEditForm*>(Dialog);
        ASSERT_NE(editor, nullptr);
        const int64_t p = unit.Offset % 16 + (changed - unit.Offset);
        editor->Model()->setData(editor->Model()->index(static_cast<int>(p / 16), static_cast<int>(p % 16)), "7E",
                                 Qt::EditRole);
        editor->bbtnOK->click();
      });
  Prompt.Answers = {true, true};
  form.Action("HexEditSelectedAU1")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Prompt.Seen.size() == 2; }, 10000));
  ASSERT_EQ(test::ReadWholeFile(source)[changed], 0x7E);
  EXPECT_EQ(RowOffset(0), pageStart);
  EXPECT_EQ(form.ListView()->SelectedRow(), row);
  EXPECT_EQ(RowOffset(row), unit.Offset);
  EXPECT_EQ(form.ListScrollBar()->value(), ListScrollPosition(pageStart));
}

TEST_F(MainWindowTools, FrameGraphAndListSelectEachOther) {
  const std::string stream = GraphStream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  WaitForIndexer();
  const std::vector<TH264FrameRecord> frames = Frames();
  ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
  ClickRow(3);  // the first slice of frame 0

  form.Action("StreamFrameGraph1")->trigger();
  ASSERT_TRUE(Graph().isVisible());
  EXPECT_EQ(Graph().windowTitle(), "Stream Frame Graph");
  EXPECT_EQ(form.FrameDiagramListType(), 0);
  EXPECT_EQ(Graph().Diagram().BarCount(), kFrames);
  EXPECT_EQ(Graph().Diagram().LastIndex(), 0);
  EXPECT_EQ(RowOffset(0), 0);  // opening the graph does not move the list

  // A clicked bar moves the list: the frame's first unit is row 0, selected,
  // decoded into the tree and marked in the hex view for the frame's size.
  for (int32_t bar : {7, 30, 13}) {
    ClickBar(bar);
    EXPECT_EQ(Graph().Diagram().LastIndex(), bar);
    EXPECT_EQ(RowOffset(0), frames[bar].Offset) << bar;
    EXPECT_EQ(Cell(0, 0).toStdString(), FormatOffset(frames[bar].Offset));
    EXPECT_EQ(form.ListView()->SelectedRow(), 0);
    EXPECT_EQ(form.HexView()->Text().SelectionStart(), frames[bar].Offset);
    EXPECT_EQ(form.HexView()->Text().SelectionLength(), frames[bar].FrameSize);
    EXPECT_EQ(form.ListScrollBar()->value(), static_cast<int>(frames[bar].Offset / 100));
    TPackDecoder decoder(form.Document());  // the unit's tree, decoded on its own
    TSyntaxTree expected;
    TPackSelection selection;
    ASSERT_TRUE(decoder.UpdatePack(frames[bar].Offset, expected, selection));
    EXPECT_EQ(form.Tree().DepthFirstTexts(), expected.DepthFirstTexts()) << bar;
  }
  // End shows a full last page with the last frame's first unit selected.
  GraphKey(Qt::Key_End);
  const int endRow = form.ListView()->SelectedRow();
  ASSERT_GE(endRow, 0);
  EXPECT_EQ(RowOffset(endRow), frames[kFrames - 1].Offset);
  EXPECT_EQ(form.Document().Page().Count, form.ListView()->VisibleRows());
  EXPECT_EQ(form.HexView()->Text().SelectionStart(), frames[kFrames - 1].Offset);
  GraphKey(Qt::Key_Home);
  EXPECT_EQ(RowOffset(0), frames[0].Offset);

  // Rows selected in the list select the bar of their frame, and the list stays.
  ClickBar(13);
  const int64_t top = RowOffset(0);
  for (int step = 0; step < 5; ++step) {
    ListKey(Qt::Key_Down);
    const int row = form.ListView()->SelectedRow();
    EXPECT_EQ(Graph().Diagram().LastIndex(), FrameOf(frames, RowOffset(row))) << row;
  }
  EXPECT_GT(Graph().Diagram().LastIndex(), 13);
  ClickRow(Rows() - 1);
  EXPECT_EQ(Graph().Diagram().LastIndex(), FrameOf(frames, RowOffset(Rows() - 1)));
  EXPECT_EQ(RowOffset(0), top);
  ListKey(Qt::Key_End);
  EXPECT_EQ(Graph().Diagram().LastIndex(), kFrames - 1);
  // The wheel moves the list as keys do, with no key release to decode the row: the graph follows all the same.
  form.ListView()->setFocus();
  for (int turn = 0; turn < 3; ++turn) {
    QWidget* target = form.ListView()->viewport();
    QWheelEvent wheel(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  }
  ASSERT_EQ(form.ListView()->SelectedRow(), Rows() - 4);
  EXPECT_EQ(Graph().Diagram().LastIndex(), FrameOf(frames, RowOffset(Rows() - 4)));
  EXPECT_LT(Graph().Diagram().LastIndex(), kFrames - 1);

  // The GOP graph: one bar per GOP; a bar sends the list to the GOP's first frame.
  form.Action("StreamGOPGraph1")->trigger();
  ASSERT_TRUE(Graph().isVisible());
  EXPECT_EQ(Graph().windowTitle(), "Stream GOP Graph");
  EXPECT_EQ(form.FrameDiagramListType(), 1);
  ASSERT_EQ(Graph().Diagram().BarCount(), kFrames / kGOPLength);
  EXPECT_EQ(Graph().Diagram().LastIndex(), kFrames / kGOPLength - 1);  // the selected row's GOP
  ClickBar(2);
  EXPECT_EQ(RowOffset(0), frames[2 * kGOPLength].Offset);
  EXPECT_EQ(form.HexView()->Text().SelectionLength(), frames[2 * kGOPLength].FrameSize);
  ListKey(Qt::Key_Home);
  EXPECT_EQ(Graph().Diagram().LastIndex(), 0);
}

TEST_F(MainWindowTools, ClosingTheDocumentUnderAnOpenGraphEmptiesIt) {
  const std::string stream = GraphStream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  // Opened at once, while the indexer may still be running.
  form.Action("StreamFrameGraph1")->trigger();
  form.Action("Close1")->trigger();
  ASSERT_TRUE(Graph().isVisible());
  EXPECT_EQ(Graph().List(), nullptr);
  EXPECT_EQ(Graph().Diagram().BarCount(), 0);
  EXPECT_EQ(Graph().findChild<QLineEdit*>("edOffset")->text(), "");
  // Nothing in the graph reaches the closed stream: keys, clicks, timer ticks.
  for (int key : {Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown}) GraphKey(key);
  QTest::mouseClick(Graph().Chart(), Qt::LeftButton, Qt::NoModifier, Graph().Chart()->rect().center());
  QTest::qWait(1200);
  EXPECT_EQ(Rows(), 0);

  // The next stream fills it again with the graph it shows.
  form.Action("StreamGOPGraph1")->trigger();
  ASSERT_TRUE(form.OpenFile(QString::fromStdString(stream), TOpenSource::Menu));
  WaitForIndexer();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Graph().Diagram().BarCount() == kFrames / kGOPLength; }, 10000));
  ClickBar(1);
  EXPECT_EQ(RowOffset(0), Frames()[kGOPLength].Offset);

  // The window goes with a document open and the graph showing.
  Form.reset();
}

TEST_F(MainWindowTools, GraphPlaceAndKindAreKeptForTheNextStart) {
  {
    TVelarinForm& form = Start();
    EXPECT_FALSE(Graph().isVisible());
    form.Action("StreamGOPGraph1")->trigger();
    form.GraphDock()->setFloating(true);
    form.GraphDock()->setGeometry(21, 34, 700, 400);  // on the offscreen screen (800 x 600)
    form.close();
    Form.reset();
  }
  QSettings stored("Torvane", "Carnoval");
  EXPECT_EQ(stored.value("FrameInspectorLeft").toInt(), 21);
  EXPECT_EQ(stored.value("FrameInspectorTop").toInt(), 34);
  EXPECT_EQ(stored.value("FrameInspectorWidth").toInt(), 700);
  EXPECT_EQ(stored.value("FrameInspectorHeight").toInt(), 400);
  EXPECT_EQ(stored.value("FrameInspectorShowing").toInt(), 2);

  // Reopened at the start, where it was, and filled by the command-line stream.
  const std::string stream = GraphStream();
  {
    TVelarinForm& form = Start(stream);
    ASSERT_TRUE(Graph().isVisible());
    EXPECT_EQ(Graph().windowTitle(), "Stream GOP Graph");
    EXPECT_EQ(form.FrameDiagramListType(), 1);
    EXPECT_TRUE(form.GraphDock()->isFloating());
    EXPECT_EQ(form.GraphDock()->geometry(), QRect(21, 34, 700, 400));
    if (!stream.empty()) {
      WaitForIndexer();
      EXPECT_TRUE(QTest::qWaitFor([&] { return Graph().Diagram().BarCount() == kFrames / kGOPLength; }, 10000));
    }
    // The frame graph, then hidden: nothing opens at the next start.
    form.Action("StreamFrameGraph1")->trigger();
    form.close();
    Form.reset();
  }
  EXPECT_EQ(QSettings("Torvane", "Carnoval").value("FrameInspectorShowing").toInt(), 1);
  {
    TVelarinForm& form = Start();
    EXPECT_TRUE(Graph().isVisible());
    EXPECT_EQ(Graph().windowTitle(), "Stream Frame Graph");
    form.GraphDock()->close();
    form.close();
    Form.reset();
  }
  EXPECT_EQ(QSettings("Torvane", "Carnoval").value("FrameInspectorShowing").toInt(), 0);
  TVelarinForm& form = Start();
  EXPECT_FALSE(Graph().isVisible());
  EXPECT_EQ(form.GraphDock()->pos(), QPoint(21, 34));
}

}  // namespace
}  // namespace velarin::gui
