#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeView>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <thread>

#include "document/open_flow.h"
#include "fixtures.h"
#include "hex_view.h"
#include "index/h264_mapper_thread.h"
#include "nal_list_view.h"
#include "preview_image.h"
#include "scripted_prompt.h"
#include "velarin_form.h"
#include "window_fixture.h"

namespace velarin::gui {
namespace {

namespace fs = std::filesystem;

std::string Stream() { return test::X264Stream("gui_window.264", "--keyint 12 --min-keyint 12 --bframes 2", 60); }

class MainWindow : public TWindowFixture {
 protected:
  std::vector<int64_t> Units() {
    std::vector<int64_t> units;
    TH264MapperThread* mapper = Form->Document().Mapper();
    for (int64_t i = 0; i < mapper->MapCount(); ++i) {
      TH264Map unit;
      mapper->MapRecord(i, unit);
      units.push_back(unit.Offset);
    }
    return units;
  }
  QString Cell(int Row, int Column) const { return Form->ListView()->model()->index(Row, Column).data().toString(); }
  int Rows() const { return Form->ListView()->model()->rowCount(); }
  int64_t FirstOffset() const { return Form->Document().Page().Packs[0].Offset; }
  size_t TopUnit(const std::vector<int64_t>& Units) const {
    return std::find(Units.begin(), Units.end(), FirstOffset()) - Units.begin();
  }
  void Key(int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::keyClick(Form->ListView(), static_cast<Qt::Key>(QtKey), Modifiers);
  }
  void Wheel(int Delta, Qt::KeyboardModifiers Modifiers) {
    QWidget* target = Form->ListView()->viewport();
    const QPointF at(10, 10);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton, Modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  }
  void ScrollTo(int Position) {
    Form->ListScrollBar()->setValue(Position);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(Form->ListScrollBar(), &release);
  }
  void Drop(const QStringList& Files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : Files) urls.append(QUrl::fromLocalFile(file));
    data.setUrls(urls);
    QWidget* target = Form->ListView()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  }
  void ClickRow(int Row) {
    TNALListView* list = Form->ListView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(Row, 2)).center());
  }
  std::vector<std::string> TreeTexts() const { return Form->Tree().DepthFirstTexts(); }
};

TEST_F(MainWindow, CommandLineStreamShowsRowsColoursTreeAndHexView) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  EXPECT_EQ(form.windowTitle(), QString::fromStdString("Velarin (" + stream + ")"));
  ASSERT_GT(Rows(), 5);
  EXPECT_EQ(form.Document().Page().Count, form.ListView()->VisibleRows());
  const QStringList captions = {"Offset", "Length", "Start Code & NAL", "NAL Type", "Info"};
  for (int c = 0; c < 5; ++c)
    EXPECT_EQ(form.ListView()->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
  // x264 writes SPS, PPS, SEI, then the IDR slice.
  EXPECT_EQ(Cell(0, 0), "0x0000000000000000");
  EXPECT_EQ(Cell(0, 2), "0x0000000167");
  EXPECT_EQ(Cell(0, 3), "Sequence parameter set");
  EXPECT_EQ(Cell(0, 4), "");
  EXPECT_EQ(Cell(1, 3), "Picture parameter set");
  EXPECT_EQ(Cell(2, 3), "SEI");
  EXPECT_EQ(Cell(3, 3), "Coded slice of an IDR picture");
  EXPECT_EQ(Cell(3, 4), "I Slice");
  const auto colour = [&](int row) {
    return form.ListView()->model()->index(row, 1).data(Qt::BackgroundRole).value<QColor>().rgb() & 0xFFFFFF;
  };
  EXPECT_EQ(colour(0), 0xFFE0FFu);
  EXPECT_EQ(colour(1), 0xFFFFE0u);
  EXPECT_EQ(colour(2), 0xE0FFFFu);
  EXPECT_EQ(colour(3), 0xFFE0E0u);
  for (int row = 4; row < Rows(); ++row) {
    const QString info = Cell(row, 4);
    if (info == "P Slice") {
      EXPECT_EQ(colour(row), 0xC9E9FFu);
    } else if (info == "B Slice") {
      EXPECT_EQ(colour(row), 0xE0FFE0u);
    }
  }
  // Row 0 is selected and decoded; the hex view marks its bytes.
  EXPECT_EQ(form.ListView()->SelectedRow(), 0);
  ASSERT_FALSE(TreeTexts().empty());
  EXPECT_EQ(TreeTexts()[0], "NAL");
  EXPECT_EQ(form.ListScrollBar()->maximum(), static_cast<int>(fs::file_size(stream) / 100 - 1));
  EXPECT_EQ(form.PreviewImage()->Caption(), "Preview Disabled");
  EXPECT_TRUE(form.HexEdit()->toPlainText().startsWith("0x0000000000000000   00 00 00 01 67 "));
}

TEST_F(MainWindow, TreeFollowsClickWithBoldStructuresAndGreyEvenRows) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  TNALListView* list = form.ListView();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualRect(list->model()->index(3, 2)).center());
  EXPECT_EQ(list->SelectedRow(), 3);
  const std::vector<std::string> texts = TreeTexts();
  ASSERT_GT(texts.size(), 6u);
  EXPECT_EQ(texts[0], "NAL");
  EXPECT_EQ(texts[1], "forbidden_zero_bit                   : 0 (1 bit)");
  EXPECT_EQ(texts[3], "nal_unit_type                        : 5 (5 bits)");
  EXPECT_EQ(texts[4], "slice_layer_without_partitioning_rbsp( )");
  EXPECT_EQ(texts[5], "slice_header()");
  // The view shows NAL and the slice layer expanded, structures bold, even siblings grey.
  QAbstractItemModel* model = form.TreeView()->model();
  const QModelIndex nal = model->index(0, 0);
  EXPECT_TRUE(form.TreeView()->isExpanded(nal));
  const QModelIndex layer = model->index(3, 0, nal);
  EXPECT_EQ(layer.data().toString(), "slice_layer_without_partitioning_rbsp( )");
  EXPECT_TRUE(form.TreeView()->isExpanded(layer));
  EXPECT_TRUE(layer.data(Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(model->index(0, 0, nal).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(model->index(0, 0, nal).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF6, 0xF6, 0xF6));
  EXPECT_FALSE(model->index(1, 0, nal).data(Qt::BackgroundRole).isValid());
  EXPECT_TRUE(form.TreeView()->font().fixedPitch() || QFontInfo(form.TreeView()->font()).fixedPitch());
}

TEST_F(MainWindow, HexViewHighlightsTheSelectedUnit) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  Key(Qt::Key_Down);  // the PPS, and the tree and hex view follow on release
  ASSERT_EQ(form.ListView()->SelectedRow(), 1);
  const TNALPack pps = form.Document().Page().Packs[1];
  EXPECT_EQ(TreeTexts()[3], "nal_unit_type                        : 8 (5 bits)");
  const QString text = form.HexEdit()->toPlainText();
  const int64_t lineStart = pps.Offset - pps.Offset % 16;
  EXPECT_TRUE(text.startsWith(QString::asprintf("0x%016llX   ", static_cast<long long>(lineStart))))
      << text.toStdString();
  const QList<QTextEdit::ExtraSelection> marks = form.HexEdit()->extraSelections();
  ASSERT_GE(marks.size(), 2);
  // The first mark is the hexadecimal part from the start code on, without the trailing blank.
  QStringList hexParts;
  for (int i = 0; i < marks.size(); i += 2) {
    EXPECT_FALSE(marks[i].cursor.selectedText().endsWith(' '));
    hexParts << marks[i].cursor.selectedText();
  }
  const QString hex = hexParts.join(' ');
  EXPECT_TRUE(hex.startsWith("00 00 00 01 68") || hex.startsWith("00 00 01 68")) << hex.toStdString();
  EXPECT_EQ(marks[0].cursor.selectionStart(), 21 + 3 * static_cast<int>(pps.Offset - lineStart));
  EXPECT_EQ(marks[0].format.foreground().color(), QColor(Qt::blue));
  EXPECT_EQ(marks[0].format.fontWeight(), QFont::Bold);
  EXPECT_EQ(marks[0].format.background().color(), QColor(0xFF, 0xFF, 0xA0));
  int64_t marked = 0;
  for (int i = 1; i < marks.size(); i += 2) marked += marks[i].cursor.selectedText().size();
  EXPECT_EQ(marked, pps.Length);
  // Keys in the hex view move it a line at a time; the highlight stays with the bytes.
  const int64_t before = form.HexView()->Text().LastRefreshOffset();
  QTest::keyClick(form.HexEdit(), Qt::Key_Down);
  EXPECT_EQ(form.HexView()->Text().LastRefreshOffset(), before + 16);
  // End shows the last lines of the file, as many as fit.
  QTest::keyClick(form.HexEdit(), Qt::Key_End);
  const int lines = HexVisibleLines(form.HexEdit()->viewport()->height());
  EXPECT_EQ(form.HexView()->Text().LastRefreshOffset(),
            HexLastPageOffset(static_cast<int64_t>(fs::file_size(stream)), lines));
  EXPECT_EQ(form.HexEdit()->document()->blockCount(), lines);
}

TEST_F(MainWindow, KeysWheelAndScrollBarMoveThePage) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  WaitForIndexer();
  const std::vector<int64_t> units = Units();
  const int rows = form.ListView()->VisibleRows();
  ASSERT_GT(units.size(), size_t(3 * rows));
  // Down to the last row, then once more: the page starts at its second unit.
  for (int i = 0; i < rows - 1; ++i) Key(Qt::Key_Down);
  EXPECT_EQ(form.ListView()->SelectedRow(), rows - 1);
  EXPECT_EQ(FirstOffset(), 0);
  Key(Qt::Key_Down);
  EXPECT_EQ(TopUnit(units), 1u);
  EXPECT_EQ(form.ListView()->SelectedRow(), rows - 1);
  EXPECT_EQ(Cell(rows - 1, 0).toStdString(), FormatOffset(units[rows]));
  Key(Qt::Key_PageDown);
  EXPECT_EQ(TopUnit(units), size_t(rows + 1));
  EXPECT_EQ(form.ListScrollBar()->value(), static_cast<int>(FirstOffset() / 100));
  Key(Qt::Key_PageUp);
  EXPECT_EQ(TopUnit(units), 1u);
  Key(Qt::Key_End);
  EXPECT_EQ(TopUnit(units), units.size() - rows);
  EXPECT_EQ(form.ListView()->SelectedRow(), rows - 1);
  Key(Qt::Key_Home);
  EXPECT_EQ(FirstOffset(), 0);
  EXPECT_EQ(form.ListView()->SelectedRow(), 0);
  // The wheel: towards the user Down, with Ctrl Page Down; away Up / Page Up.
  form.ListView()->setFocus();
  Wheel(-120, Qt::NoModifier);
  EXPECT_EQ(form.ListView()->SelectedRow(), 1);
  Wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(TopUnit(units), size_t(rows));
  Wheel(120, Qt::ControlModifier);
  EXPECT_EQ(TopUnit(units), 0u);
  Wheel(120, Qt::NoModifier);
  EXPECT_EQ(form.ListView()->SelectedRow(), 0);
  // The thumb dragged to 123: the first unit at or after offset 12300.
  ScrollTo(123);
  const int64_t expected = *std::lower_bound(units.begin(), units.end(), 12300);
  EXPECT_EQ(FirstOffset(), expected);
  EXPECT_EQ(form.ListScrollBar()->value(), static_cast<int>(expected / 100));
  EXPECT_EQ(form.ListView()->SelectedRow(), -1);  // a scroll-bar action clears the selection
  // An arrow click below: one unit on.
  const size_t top = TopUnit(units);
  ScrollTo(form.ListScrollBar()->value() + 1);
  EXPECT_EQ(TopUnit(units), top + 1);
}

TEST_F(MainWindow, SearchMenuFindsTheNextUnitOfItsType) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  const QStringList expected = {"Find Next SPS",
                                "Find Next PPS",
                                "Find Next SEI",
                                "Find Next IDR Picture",
                                "Find Next non-IDR Picture",
                                "Find Next SPS Extension",
                                "Find Next Subset SPS",
                                "Find Next Prefix NAL",
                                "Find Next AUD",
                                "Find Next Data Partition A",
                                "Find Next Data Partition B",
                                "Find Next Data Partition C",
                                "Find Next Auxiliary Picture",
                                "Find Next Coded Slice Extension",
                                "Find Next End Of Sequence",
                                "Find Next End Of Stream",
                                "Find Next Filler Data"};
  QStringList captions;
  for (QAction* menu : form.menuBar()->actions())
    if (menu->text() == "&Search")
      for (QAction* item : menu->menu()->actions()) captions << item->text();
  // The seventeen searches, then (below a separator) Find Next Again, Find Previous and Go To.
  EXPECT_EQ(captions.mid(0, expected.size()), expected);
  EXPECT_EQ(captions.mid(expected.size()), (QStringList{"", "Find Next Again", "Find Previous", "Go To..."}));

  form.Action("FindNextIDR1")->trigger();
  EXPECT_EQ(Cell(0, 3), "Coded slice of an IDR picture");
  EXPECT_GT(FirstOffset(), 0);
  EXPECT_EQ(form.ListView()->SelectedRow(), 0);
  EXPECT_EQ(TreeTexts()[3], "nal_unit_type                        : 5 (5 bits)");
  // The next IDR lies after the selected one.
  const int64_t first = FirstOffset();
  form.Action("FindNextIDR1")->trigger();
  EXPECT_GT(FirstOffset(), first);
  const int64_t second = FirstOffset();
  form.Action("FindNextEndOfStream1")->trigger();
  EXPECT_EQ(Prompt.Texts(), std::vector<std::string>{"Not found"});
  EXPECT_EQ(FirstOffset(), second);
  EXPECT_EQ(form.ListView()->SelectedRow(), 0);

  form.Action("Close1")->trigger();
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(form.windowTitle(), "Velarin");
  form.Action("FindNextSPS1")->trigger();
  EXPECT_EQ(Prompt.Texts().back(), "No file loaded.");
}

TEST_F(MainWindow, CopyPutsPageAndTreeOnTheClipboard) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  form.Action("Copy1")->trigger();
  const QStringList lines = QApplication::clipboard()->text().split("\r\n");
  ASSERT_EQ(lines.size(), Rows() + 1);
  EXPECT_EQ(lines[0], QString("0x0000000000000000, %1, 0x0000000167, Sequence parameter set, , ").arg(Cell(0, 1)));
  EXPECT_EQ(lines.last(), "");
  form.Action("Copy2")->trigger();
  const QString tree = QApplication::clipboard()->text();
  // Indented by two blanks a level, as the tree nests the nodes.
  EXPECT_TRUE(tree.startsWith("NAL\r\n  forbidden_zero_bit ")) << tree.left(80).toStdString();
  EXPECT_EQ(tree.count("\r\n"), static_cast<qsizetype>(TreeTexts().size()));
}

TEST_F(MainWindow, SettingsWrittenAtCloseAreReadAtTheNextStart) {
  {
    TVelarinForm& form = Start();
    EXPECT_EQ(form.Settings().FormTop, 77);
    EXPECT_TRUE(form.Action("CheckForUpdates1")->isChecked());
    form.resize(760, 540);  // fits the offscreen screen (800 x 600)
    form.ListView()->setColumnWidth(0, 150);
    form.ListView()->setColumnWidth(3, 222);
    form.Action("CheckForUpdates1")->trigger();
    form.close();
    Form.reset();
  }
  QSettings stored("Torvane", "Carnoval");
  EXPECT_EQ(stored.value("FormWidth").toInt(), 760);
  EXPECT_EQ(stored.value("OffsetColWidth").toInt(), 150);
  EXPECT_EQ(stored.value("NALColWidth").toInt(), 222);
  EXPECT_EQ(stored.value("CheckForUpdates").toInt(), 0);
  EXPECT_EQ(stored.value("MaxSearchBackSize").toInt(), 5242880);
  EXPECT_TRUE(stored.value("DemuxFolder").toString().endsWith('/'));
  // A text where a number belongs is ignored.
  stored.setValue("LenColWidth", "wide");
  stored.sync();

  TVelarinForm& again = Start();
  EXPECT_EQ(again.width(), 760);
  EXPECT_EQ(again.height(), 540);
  EXPECT_EQ(again.ListView()->columnWidth(0), 150);
  EXPECT_EQ(again.ListView()->columnWidth(1), 70);
  EXPECT_EQ(again.ListView()->columnWidth(3), 222);
  EXPECT_FALSE(again.Action("CheckForUpdates1")->isChecked());
}

TEST_F(MainWindow, ContainersAndNonStreamsAsk) {
  const std::string stream = Stream();
  const std::string mp4 = test::Container(stream, "gui_window.mp4");
  if (mp4.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(mp4);
  EXPECT_EQ(Prompt.Texts(), std::vector<std::string>{kNotAStreamQuestion});
  EXPECT_FALSE(form.Document().IsOpen());
  EXPECT_EQ(Rows(), 0);
  // Yes opens it unchecked.
  Prompt.Answers = {true};
  EXPECT_TRUE(form.OpenFile(QString::fromStdString(mp4), TOpenSource::Menu));
  EXPECT_TRUE(form.Document().IsOpen());
  // A drop never asks; it opens only the first file. A refused file leaves
  // the open document as it was.
  Prompt.Seen.clear();
  Drop({QString::fromStdString(mp4), QString::fromStdString(stream)});
  EXPECT_EQ(Prompt.Texts(), std::vector<std::string>{"Unsupported file format."});
  EXPECT_EQ(form.Document().FileName(), mp4);
  Drop({QString::fromStdString(stream), QString::fromStdString(mp4)});
  EXPECT_EQ(form.Document().FileName(), stream);
  EXPECT_EQ(Cell(0, 3), "Sequence parameter set");
  const int rows = Rows();
  ClickRow(2);
  const std::vector<std::string> tree = TreeTexts();
  const int64_t marked = form.HexView()->Text().SelectionStart();
  // No to "open it anyway?" and a refused drop keep the stream, its page, tree and hex view.
  Prompt.Seen.clear();
  Prompt.Answers = {false};
  EXPECT_FALSE(form.OpenFile(QString::fromStdString(mp4), TOpenSource::Menu));
  EXPECT_EQ(Prompt.Texts(), std::vector<std::string>{kNotAStreamQuestion});
  Drop({QString::fromStdString(mp4)});
  EXPECT_EQ(form.Document().FileName(), stream);
  EXPECT_EQ(form.windowTitle(), QString::fromStdString("Velarin (" + stream + ")"));
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(form.ListView()->SelectedRow(), 2);
  EXPECT_EQ(TreeTexts(), tree);
  EXPECT_EQ(form.HexView()->Text().SelectionStart(), marked);
  EXPECT_NE(form.Document().Mapper(), nullptr);
}

TEST_F(MainWindow, BadInputGivesAMessageOrAnEmptyList) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start();
  const fs::path folder = fs::path(test::WriteFixture("gui_marker", {})).parent_path();
  // A folder, a missing file, a file that is not a regular one.
  const std::string fifo = (folder / ("gui_fifo" + std::to_string(::getpid()))).string();
  ::mkfifo(fifo.c_str(), 0600);
  for (const std::string& path : {folder.string(), (folder / "missing.264").string(), fifo}) {
    Prompt.Seen.clear();
    Prompt.Answers = {true};
    EXPECT_FALSE(form.OpenFile(QString::fromStdString(path), TOpenSource::Menu)) << path;
    ASSERT_EQ(Prompt.Seen.size(), 1u) << path;
    EXPECT_EQ(Prompt.Seen[0].Kind, TPromptKind::Error);
    EXPECT_FALSE(form.Document().IsOpen());
  }
  fs::remove(fifo);
  // An empty file opens unchecked to an empty list in which nothing moves.
  const std::string empty = test::WriteFixture("gui_empty.264", {});
  Prompt.Answers = {true};
  EXPECT_TRUE(form.OpenFile(QString::fromStdString(empty), TOpenSource::Menu));
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(form.ListScrollBar()->maximum(), 0);
  for (int key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home, Qt::Key_Up}) Key(key);
  ScrollTo(5);
  form.Action("FindNextIDR1")->trigger();
  EXPECT_EQ(Prompt.Texts().back(), "Not found");
  EXPECT_TRUE(form.HexEdit()->toPlainText().isEmpty());

  // A stream truncated, then deleted, while it is open.
  const std::string copy = (folder / ("gui_shrinking" + std::to_string(::getpid()) + ".264")).string();
  fs::copy_file(stream, copy, fs::copy_options::overwrite_existing);
  EXPECT_TRUE(form.OpenFile(QString::fromStdString(copy), TOpenSource::CommandLine));
  ASSERT_GT(Rows(), 5);
  Key(Qt::Key_PageDown);
  fs::resize_file(copy, 300);
  for (int key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Home}) Key(key);
  ScrollTo(1);
  ScrollTo(400);
  form.Action("FindNextIDR1")->trigger();
  QTest::keyClick(form.HexEdit(), Qt::Key_PageDown);
  EXPECT_LE(Rows(), form.ListView()->VisibleRows());
  for (int row = 0; row < Rows(); ++row) EXPECT_LT(form.Document().Page().Packs[row].Offset, 300);
  fs::remove(copy);
  for (int key : {Qt::Key_End, Qt::Key_Home, Qt::Key_Down}) Key(key);
  form.Action("Copy1")->trigger();
  form.Action("Close1")->trigger();
  EXPECT_EQ(Rows(), 0);
}

}  // namespace
}  // namespace velarin::gui
