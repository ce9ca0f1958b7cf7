// The main window as a user meets it: the graph window stays a tool window of
// the main window, tree texts are never cut, the tree and hex view follow
// every move of the selection, command-line errors stand over the window,
// End fills the views, the text views use a fixed-pitch font, and a running
// tool blocks the commands that would interfere with it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <thread>

#include "about_box.h"
#include "dialog_answerer.h"
#include "document/hex_view_text.h"
#include "document/open_flow.h"
#include "document/status_text.h"
#include "fixtures.h"
#include "frame_diagram_form.h"
#include "hex_edit_form.h"
#include "hex_view.h"
#include "index/h264_mapper_thread.h"
#include "log.h"
#include "log_capture.h"
#include "nal_list_view.h"
#include "picture_view.h"
#include "preview_image.h"
#include "processing_form.h"
#include "scripted_prompt.h"
#include "status_panel.h"
#include "syntax_tree_model.h"
#include "velarin_form.h"
#include "window_fixture.h"

namespace velarin::gui {
namespace {

namespace fs = std::filesystem;

std::string Stream() { return test::X264Stream("gui_behaviour.264", "--keyint 12 --min-keyint 12 --bframes 2", 60); }

class WindowBehaviour : public TWindowFixture {
 protected:
  int64_t RowOffset(int Row) const { return Form->Document().Page().Packs[Row].Offset; }
  void ClickRow(int Row) {
    TNALListView* list = Form->ListView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(Row, 2)).center());
  }
  void Wheel(int Delta) {
    QWidget* target = Form->ListView()->viewport();
    const QPointF at(10, 10);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  }
  // Every node of the tree, expanded or not, as model indexes.
  std::vector<QModelIndex> Nodes(const QModelIndex& Parent = {}) const {
    std::vector<QModelIndex> nodes;
    const QAbstractItemModel* model = Form->TreeView()->model();
    for (int row = 0; row < model->rowCount(Parent); ++row) {
      const QModelIndex node = model->index(row, 0, Parent);
      nodes.push_back(node);
      for (const QModelIndex& child : Nodes(node)) nodes.push_back(child);
    }
    return nodes;
  }
};

TEST_F(WindowBehaviour, GraphIsADockThatFloatsAsAToolWindowOfTheMainWindowOnly) {
  TVelarinForm& form = Start();
  form.Action("StreamFrameGraph1")->trigger();
  TFrameDiagramFrm* graph = form.FrameDiagramForm();
  ASSERT_TRUE(graph->isVisible());
  EXPECT_EQ(graph->parentWidget(), form.GraphDock());
  EXPECT_EQ(form.GraphDock()->parentWidget(), &form);
  // Floating: above its owner only, never above dialogs or other programs.
  form.GraphDock()->setFloating(true);
  QCoreApplication::processEvents();
  ASSERT_TRUE(graph->isVisible());
  EXPECT_EQ(form.GraphDock()->windowType(), Qt::Tool);
  EXPECT_FALSE(form.GraphDock()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(form.GraphDock()->windowHandle()->transientParent(), form.windowHandle());
}

TEST_F(WindowBehaviour, LayoutFitsTheScreenAndAdapts) {
  {
    TVelarinForm& form = Start();
    const QRect area = form.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(form.geometry())) << form.width() << "x" << form.height();
    EXPECT_FALSE(form.ListView()->horizontalScrollBar()->isVisible());  // nothing to scroll with no file
    // A small window: both panes keep a fair share, the bottom panel shrinks too.
    form.resize(800, 380);
    QCoreApplication::processEvents();
    auto* panes = form.findChild<QSplitter*>(QString(), Qt::FindChildrenRecursively);
    const int list = form.ListView()->parentWidget()->width();
    const int tree = form.TreeView()->width();
    EXPECT_GE(tree, (list + tree) * 3 / 10) << list << " / " << tree;
    EXPECT_GE(list, (list + tree) / 5) << list << " / " << tree;
    EXPECT_NE(panes, nullptr);
    EXPECT_GT(form.TreeView()->height(), 100);
    // The preview is a resizable dock beside the hex view, below the panes.
    EXPECT_EQ(form.PreviewDock()->widget(), form.PictureView());
    EXPECT_EQ(form.dockWidgetArea(form.PreviewDock()), Qt::BottomDockWidgetArea);
    EXPECT_LT(form.PreviewImage()->minimumWidth(), 256);
    form.close();
    Form.reset();
  }
  // A stored place on a screen that is gone is pulled back onto this one.
  QSettings stored("Torvane", "Carnoval");
  stored.setValue("FormLeft", 5000);
  stored.setValue("FormTop", 4000);
  stored.setValue("FormWidth", 2000);
  stored.setValue("FormHeight", 300);
  stored.sync();
  TVelarinForm& again = Start();
  const QRect area = again.screen()->availableGeometry();
  const QRect placed = again.geometry();
  EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                     << placed.height();
  EXPECT_EQ(again.height(), 300);
}

TEST_F(WindowBehaviour, TreeTextsAreNeverCut) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  form.resize(1280, 800);  // room for a wide tree beside the list and the preview
  QTreeView* tree = form.TreeView();
  ClickRow(0);  // the SPS: long texts such as "profile_idc : 100 [High profile]"
  ASSERT_GT(Nodes().size(), 10u);
  // Only a name in a narrow pane is ever shortened, visibly, in its middle.
  EXPECT_EQ(tree->textElideMode(), Qt::ElideMiddle);
  // Narrow and wide trees alike: the value and width columns hold their
  // longest texts, the names are whole where the pane has room, and a narrow
  // tree scrolls sideways.
  for (const QList<int>& sizes : {QList<int>{900, 120}, QList<int>{120, 900}}) {
    qobject_cast<QSplitter*>(tree->parentWidget())->setSizes(sizes);
    QCoreApplication::processEvents();
    tree->expandAll();
    QCoreApplication::processEvents();
    int widest = 0;
    for (const QModelIndex& node : Nodes()) {
      const QRect item = tree->visualRect(node);
      const QVariant font = node.data(Qt::FontRole);
      const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : tree->font());
      const int text = metrics.horizontalAdvance(node.data().toString());
      widest = std::max(widest, item.left() + text);
      if (item.isValid() && sizes[1] == 900) {
        EXPECT_GE(item.width(), text) << node.data().toString().toStdString();
      }
      for (const int column : {1, 2}) {
        const QModelIndex cell = node.siblingAtColumn(column);
        if (cell.data().toString().isEmpty()) continue;
        EXPECT_GE(tree->header()->sectionSize(column), metrics.horizontalAdvance(cell.data().toString()))
            << cell.data().toString().toStdString();
      }
    }
    if (widest > tree->viewport()->width()) {
      EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
    }
  }
  // The tooltip shows a node's whole text; the pop-up copies one node's text,
  // from whichever column it was picked.
  const QModelIndex node = Nodes().at(3);
  const QString whole = node.data(TSyntaxTreeModel::NodeTextRole).toString();
  EXPECT_EQ(whole.toStdString(), form.Tree().Text(TSyntaxTreeModel::NodeOf(node)));
  EXPECT_EQ(node.siblingAtColumn(1).data(Qt::ToolTipRole).toString(), whole);
  tree->setCurrentIndex(node.siblingAtColumn(1));
  QApplication::clipboard()->clear();
  form.Action("CopyNodeText1")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), whole);
}

TEST_F(WindowBehaviour, TreeAndHexViewFollowWheelAndHeldKeys) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  WaitForIndexer();
  ClickRow(1);
  form.ListView()->setFocus();
  // Wheel turns have no key release: the views follow once the turns pause.
  for (int turn = 0; turn < 3; ++turn) Wheel(-120);
  const int row = form.ListView()->SelectedRow();
  ASSERT_EQ(row, 4);
  QTRY_COMPARE(form.HexView()->Text().SelectionStart(), RowOffset(row));
  const std::vector<std::string> followed = form.Tree().DepthFirstTexts();
  ClickRow(row);
  EXPECT_EQ(followed, form.Tree().DepthFirstTexts());
  // Page Down keeps the selected row number but shows other units: the views follow too.
  QTest::keyPress(form.ListView(), Qt::Key_PageDown);  // held, not yet released
  const int64_t target = RowOffset(form.ListView()->SelectedRow());
  ASSERT_NE(target, RowOffset(row));
  QTRY_COMPARE(form.HexView()->Text().SelectionStart(), target);
}

TEST_F(WindowBehaviour, CommandLineErrorsStandOverTheWindow) {
  const std::string noise = test::WriteFixture("gui_noise.bin", std::vector<uint8_t>(5000, 0x5A));
  bool shownOverWindow = false;
  Prompt.OnPrompt = [&] {
    shownOverWindow = Form && Form->isVisible() && Form->windowHandle() && Form->windowHandle()->isExposed();
  };
  Start(noise);
  ASSERT_EQ(Prompt.Texts(), std::vector<std::string>{kNotAStreamQuestion});
  EXPECT_TRUE(shownOverWindow);
}

TEST_F(WindowBehaviour, EndInTheHexViewShowsAFullLastPage) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  QPlainTextEdit* hex = form.HexEdit();
  const int lines = HexVisibleLines(hex->viewport()->height());
  ASSERT_GT(lines, 2);
  hex->setFocus();
  QTest::keyClick(hex, Qt::Key_End);
  const int64_t size = static_cast<int64_t>(fs::file_size(stream));
  EXPECT_EQ(form.HexView()->Text().LastRefreshOffset(), HexLastPageOffset(size, lines));
  const QStringList shown = hex->toPlainText().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(shown.size(), lines);
  EXPECT_TRUE(shown.last().startsWith(QString::asprintf("0x%016llX", static_cast<long long>((size - 1) / 16 * 16))));
}

TEST_F(WindowBehaviour, TextViewsUseAFixedPitchFont) {
  TVelarinForm& form = Start();
  EXPECT_TRUE(QFontInfo(form.TreeView()->font()).fixedPitch());
  EXPECT_TRUE(QFontInfo(form.HexEdit()->font()).fixedPitch());
  TProcessingForm progress(&form);
  EXPECT_TRUE(QFontInfo(progress.Memo1->font()).fixedPitch());
}

TEST_F(WindowBehaviour, ARunningToolBlocksOtherToolsAndClosingCancelsIt) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::string source = File("in.264");
  fs::copy_file(stream, source);
  TVelarinForm& form = Start(source);
  const std::string target = File("out.264");
  const std::vector<uint8_t> before(100, 0x11);
  {
    std::FILE* existing = std::fopen(target.c_str(), "wb");
    ASSERT_NE(existing, nullptr);
    std::fwrite(before.data(), 1, before.size(), existing);
    std::fclose(existing);
  }
  std::vector<std::pair<std::string, bool>> enabled;
  QStringList tips;
  // The replace question comes while the run has begun: look at the menus
  // then, and close the window as a user would.
  test::TDialogAnswerer answerer(target, [&](const QString&) {
    for (const char* name :
         {"Open1", "Close1", "RemoveAUD1", "RemoveSEI1", "ExtractSelectedAU1", "HexEditSelectedAU1"}) {
      enabled.emplace_back(name, form.Action(name)->isEnabled());
      tips << form.Action(name)->toolTip();
    }
    form.close();
    return QMessageBox::Ok;
  });
  Prompt.Answers = {true};
  form.Action("RemoveSEI1")->trigger();
  for (const auto& [name, on] : enabled) EXPECT_FALSE(on) << name;
  EXPECT_EQ(tips.size(), 6u);
  for (const QString& tip : tips) EXPECT_EQ(tip, QStringLiteral("Not available while a tool runs."));
  // Afterwards they are enabled again, with their own tooltips.
  EXPECT_TRUE(form.Action("RemoveSEI1")->isEnabled());
  EXPECT_EQ(form.Action("RemoveSEI1")->toolTip(), QStringLiteral("Remove SEI"));
  EXPECT_EQ(enabled.size(), 6u);
  // The run was canceled: the existing file is kept, nothing was asked
  // after the window went, and the window closes once the run has ended.
  EXPECT_TRUE(Prompt.Seen.empty());
  std::FILE* kept = std::fopen(target.c_str(), "rb");
  ASSERT_NE(kept, nullptr);
  std::vector<uint8_t> after(200);
  after.resize(std::fread(after.data(), 1, after.size(), kept));
  std::fclose(kept);
  EXPECT_EQ(after, before);
  QTRY_VERIFY(!form.isVisible());
  EXPECT_EQ(ProcessingForm(), nullptr);
}

TEST_F(WindowBehaviour, FindNextSEIDecodesEverySEICleanly) {
  // x264's settings string, and with HRD a buffering period and a picture
  // timing message in every access unit.
  const std::string plain = Stream();
  const std::string hrd =
      test::X264Stream("gui_behaviour_hrd.264", "--nal-hrd vbr --vbv-bufsize 2000 --vbv-maxrate 1500 --pic-struct", 30);
  // Large enough that the search runs ahead of the indexer.
  const std::string large =
      test::X264Stream("gui_behaviour_hrd_large.264",
                       "--qp 4 --nal-hrd vbr --vbv-bufsize 200000 --vbv-maxrate 150000 --pic-struct", 60, "1280x720");
  if (plain.empty() || hrd.empty() || large.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  test::TLogCapture log;
  for (const std::string& stream : {plain, hrd, large}) {
    TVelarinForm& form = Start(stream);
    int found = 0;
    for (; found < 40; ++found) {
      form.Action("FindNextSEI1")->trigger();
      if (!Prompt.Seen.empty()) break;  // "Not found": the last SEI was passed
      ASSERT_EQ(form.Document().Page().Packs[0].Header & 0x1F, 6);
      ASSERT_GE(form.Tree().Count(), 5);
    }
    EXPECT_GT(found, 0) << stream;
    Prompt.Seen.clear();
    Form->close();
    Form.reset();
  }
  // The syntax parsers' lines (the preview's set-up may log its own).
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines)
    if (line.rfind("vld: ", 0) == 0 || line.find("sei") != std::string::npos) lines.push_back(line);
  EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(WindowBehaviour, KeyboardFindsAgainBackwardsAndGoesTo) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  WaitForIndexer();
  QStringList menus;
  for (QAction* menu : form.menuBar()->actions()) menus << menu->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Search", "&Tools", "&Help"}));
  EXPECT_EQ(form.Action("FindNextAgain1")->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(form.Action("FindPrevious1")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
  EXPECT_EQ(form.Action("GoTo1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
  std::vector<int64_t> idr;
  for (int64_t i = 0; i < form.Document().Mapper()->MapCount(); ++i) {
    TH264Map unit{};
    form.Document().Mapper()->MapRecord(i, unit);
    if (unit.NALUnitType == 5) idr.push_back(unit.Offset);
  }
  ASSERT_GE(idr.size(), 3u);
  form.Action("FindNextIDR1")->trigger();
  EXPECT_EQ(RowOffset(0), idr[0]);
  form.Action("FindNextAgain1")->trigger();  // F3
  EXPECT_EQ(RowOffset(0), idr[1]);
  form.Action("FindNextAgain1")->trigger();
  EXPECT_EQ(RowOffset(0), idr[2]);
  form.Action("FindPrevious1")->trigger();  // Shift+F3
  EXPECT_EQ(RowOffset(0), idr[1]);
  EXPECT_EQ(form.HexView()->Text().SelectionStart(), idr[1]);
  EXPECT_TRUE(Prompt.Seen.empty());

  // Go To: an offset inside a unit selects that unit, a unit index, a frame number.
  std::vector<TH264FrameRecord> frames;
  form.Document().Mapper()->GetH264FramesList(frames);
  TH264Map seventh{};
  form.Document().Mapper()->MapRecord(7, seventh);
  struct TCase {
    std::string Text;
    int64_t Offset;
  } cases[] = {
      {QString::asprintf("0x%llX", static_cast<long long>(seventh.Offset + 5)).toStdString(), seventh.Offset},
      {"7", seventh.Offset},
      {"frame 20", frames.at(20).Offset},
      {"f" + std::to_string(frames.size() - 1), frames.back().Offset},
  };
  for (const TCase& c : cases) {
    ASSERT_TRUE(form.GoToText(c.Text)) << c.Text;
    const int row = form.ListView()->SelectedRow();
    ASSERT_GE(row, 0) << c.Text;
    EXPECT_EQ(RowOffset(row), c.Offset) << c.Text;
    EXPECT_EQ(form.HexView()->Text().SelectionStart(), c.Offset) << c.Text;
  }
  // The last frame: a full last page, its row selected.
  EXPECT_EQ(form.Document().Page().Count, form.ListView()->VisibleRows());
  for (const std::string bad : {"frame 100000", "0xFFFFFFFFFF", "nonsense"}) {
    Prompt.Seen.clear();
    EXPECT_FALSE(form.GoToText(bad)) << bad;
    EXPECT_EQ(Prompt.Texts(), std::vector<std::string>{"Not found"}) << bad;
  }
}

TEST_F(WindowBehaviour, StatusBarShowsSizeIndexAndSelection) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  WaitForIndexer();
  ClickRow(3);
  form.StatusPanel()->Refresh();
  const int64_t size = static_cast<int64_t>(fs::file_size(stream));
  EXPECT_EQ(form.StatusPanel()->SizeLabel()->text().toStdString(), FileSizeText(size));
  std::vector<TH264FrameRecord> frames;
  form.Document().Mapper()->GetH264FramesList(frames);
  EXPECT_EQ(frames.size(), 60u);
  const QString index = form.StatusPanel()->IndexLabel()->text();
  EXPECT_TRUE(index.contains(QStringLiteral(", 60 frames, 5 GOPs"))) << index.toStdString();
  EXPECT_FALSE(index.contains(QStringLiteral("indexing")));
  EXPECT_EQ(form.StatusPanel()->SelectionLabel()->text().toStdString(), SelectionStatusText(RowOffset(3), 3));
  EXPECT_TRUE(form.statusBar()->isVisible());
  form.Action("Close1")->trigger();
  form.StatusPanel()->Refresh();
  EXPECT_TRUE(form.StatusPanel()->SizeLabel()->text().isEmpty());
}

TEST_F(WindowBehaviour, RecentFilesAreKeptAndReopen) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::string noise = test::WriteFixture("gui_recent_noise.bin", std::vector<uint8_t>(5000, 0x5A));
  {
    TVelarinForm& form = Start();
    EXPECT_FALSE(form.RecentMenu()->isEnabled());
    EXPECT_TRUE(form.OpenFile(QString::fromStdString(stream), TOpenSource::Menu));
    Prompt.Answers = {false};
    EXPECT_FALSE(form.OpenFile(QString::fromStdString(noise), TOpenSource::Menu));  // refused: not listed
    EXPECT_EQ(form.RecentFiles(), std::vector<std::string>{stream});
    form.close();
    Form.reset();
  }
  TVelarinForm& again = Start();
  ASSERT_EQ(again.RecentFiles(), std::vector<std::string>{stream});
  ASSERT_EQ(again.RecentMenu()->actions().size(), 1);
  EXPECT_TRUE(again.RecentMenu()->actions().first()->text().endsWith(QString::fromStdString(stream)));
  again.RecentMenu()->actions().first()->trigger();
  EXPECT_EQ(again.Document().FileName(), stream);
}

TEST_F(WindowBehaviour, AboutNamesTheLibrariesInUse) {
  const QString text = AboutText();
  EXPECT_TRUE(text.contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion()))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("FFmpeg "))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("libavutil "))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Lesser General Public License")));
}

}  // namespace
}  // namespace velarin::gui
