// The main window's workspace: the graph, the picture table and the preview
// are docks that leave the NAL list and the syntax tree in view, float and
// dock again, and come back where they were on the next start; the syntax tree
// shows every value whole in its own column at the sizes users run it at.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <string>
#include <vector>

#include "fixtures.h"
#include "frame_diagram_form.h"
#include "nal_list_view.h"
#include "picture_timeline_form.h"
#include "picture_view.h"
#include "preview_image.h"
#include "syntax_tree_model.h"
#include "window_fixture.h"

namespace velarin::gui {
namespace {

class WorkspaceLayout : public TWindowFixture {
 protected:
  // An SPS with a VUI and long meanings ("[High profile]", colour descriptions).
  static std::string Stream() {
    return test::X264Stream("gui_workspace.264",
                            "--keyint 12 --colorprim bt709 --transfer bt709 --colormatrix bt709 --sar 4:3 "
                            "--nal-hrd vbr --vbv-bufsize 2000 --vbv-maxrate 1500",
                            12, "1280x720");
  }
  static QRect OnScreen(const QWidget* Widget) { return QRect(Widget->mapToGlobal(QPoint(0, 0)), Widget->size()); }
  // Every node shown (the expanded part of the tree), column 0.
  std::vector<QModelIndex> ShownNodes(const QModelIndex& Parent = {}) const {
    std::vector<QModelIndex> nodes;
    const QAbstractItemModel* model = Form->TreeView()->model();
    for (int row = 0; row < model->rowCount(Parent); ++row) {
      const QModelIndex node = model->index(row, 0, Parent);
      nodes.push_back(node);
      if (Form->TreeView()->isExpanded(node))
        for (const QModelIndex& child : ShownNodes(node)) nodes.push_back(child);
    }
    return nodes;
  }
  // Layouts and the tree's column fitting run from posted events, one pass after another.
  void Settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  // A name is whole: on one line when its cell holds it, else on at least as
  // many lines as its width needs (the row grows, nothing is cut). Returns
  // the lines it needs.
  static int ExpectNameWhole(QTreeView* Tree, const QModelIndex& Node, const QFontMetrics& Metrics) {
    const QRect name = Tree->visualRect(Node);
    const int margin = Tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Tree) + 1;
    const int room = name.width() - 2 * margin;
    const int advance = Metrics.horizontalAdvance(Node.data().toString());
    const std::string text = Node.data(TSyntaxTreeModel::NodeTextRole).toString().toStdString();
    EXPECT_GT(room, 0) << text;
    if (room <= 0) return 0;
    const int lines = (advance + room - 1) / room;
    EXPECT_GE(name.height(), lines * Metrics.height()) << text;
    return lines;
  }
};

TEST_F(WorkspaceLayout, PanelsDockBesideTheListAndTreeAndFloat) {
  TVelarinForm& form = Start();
  form.resize(1280, 800);
  EXPECT_TRUE(form.PreviewDock()->isVisible());
  EXPECT_EQ(form.PreviewDock()->widget(), form.PictureView());
  // The hex view and the preview beside it, under the list and the tree,
  // which have the window's whole width.
  Settle();
  const QRect hex = OnScreen(form.HexDock());
  const QRect preview = OnScreen(form.PreviewDock());
  EXPECT_EQ(form.dockWidgetArea(form.HexDock()), Qt::BottomDockWidgetArea);
  EXPECT_EQ(form.dockWidgetArea(form.PreviewDock()), Qt::BottomDockWidgetArea);
  EXPECT_GE(preview.left(), hex.right());
  EXPECT_LT(preview.top(), hex.bottom());
  EXPECT_GT(preview.bottom(), hex.top());
  EXPECT_GE(hex.top(), OnScreen(form.TreeView()).bottom());
  EXPECT_GT(form.ListView()->width() + form.TreeView()->width(), form.width() * 9 / 10);
  EXPECT_FALSE(form.HexDock()->features() & QDockWidget::DockWidgetClosable) << "no command brings it back";
  EXPECT_FALSE(form.GraphDock()->isVisible()) << "the graph opens by its command";
  EXPECT_FALSE(form.TimelineDock()->isVisible());

  form.Action("StreamGOPGraph1")->trigger();
  form.Action("PictureTimeline1")->trigger();
  Settle();
  struct TDocked {
    QDockWidget* Dock;
    QWidget* Panel;
    const char* Title;
  };
  const TDocked docks[] = {
      {form.GraphDock(), form.FrameDiagramForm(), "Stream GOP Graph"},
      {form.TimelineDock(), form.PictureTimelineForm(), "Picture Timeline"},
      {form.PreviewDock(), form.PictureView(), "Preview"},
      {form.HexDock(), form.HexDock()->widget(), "Hex View"},
  };
  for (const TDocked& docked : docks) {
    SCOPED_TRACE(docked.Title);
    EXPECT_TRUE(docked.Panel->isVisible());
    EXPECT_FALSE(docked.Dock->isFloating());
    EXPECT_EQ(docked.Dock->windowTitle(), docked.Title);
    EXPECT_EQ(docked.Dock->widget(), docked.Panel);
    EXPECT_EQ(form.dockWidgetArea(docked.Dock), Qt::BottomDockWidgetArea);
    // Nothing covers the list or the tree, and both keep room to be read.
    const QRect panel = OnScreen(docked.Dock);
    EXPECT_FALSE(panel.intersects(OnScreen(form.ListView()))) << "covers the list";
    EXPECT_FALSE(panel.intersects(OnScreen(form.TreeView()))) << "covers the tree";
  }
  EXPECT_GT(form.ListView()->VisibleRows(), 8);
  EXPECT_GT(form.TreeView()->viewport()->height(), 150);

  // Out of the window and back; the panel goes on working meanwhile.
  for (const TDocked& docked : docks) {
    SCOPED_TRACE(docked.Title);
    docked.Dock->setFloating(true);
    Settle();
    EXPECT_TRUE(docked.Dock->isWindow());
    EXPECT_TRUE(docked.Panel->isVisible());
    docked.Dock->setFloating(false);
    Settle();
    EXPECT_FALSE(docked.Dock->isWindow());
    EXPECT_TRUE(docked.Panel->isVisible());
    EXPECT_NE(form.dockWidgetArea(docked.Dock), Qt::NoDockWidgetArea);
  }

  // A dock closed by its button opens again with its command.
  form.GraphDock()->close();
  EXPECT_FALSE(form.FrameDiagramForm()->isVisible());
  form.Action("StreamFrameGraph1")->trigger();
  EXPECT_TRUE(form.FrameDiagramForm()->isVisible());
  EXPECT_EQ(form.GraphDock()->windowTitle(), "Stream Frame Graph");
  form.PreviewDock()->close();
  form.Action("VideoPreview1")->trigger();  // switched on
  EXPECT_TRUE(form.PreviewImage()->isVisible());
}

TEST_F(WorkspaceLayout, DocksComeBackWhereTheyWereAfterARestart) {
  QRect floated;
  {
    TVelarinForm& form = Start();
    form.Action("QPGraph1")->trigger();
    form.Action("PictureTimeline1")->trigger();
    // Floating inside the screen (the offscreen one is 800 x 600, less when scaled).
    form.TimelineDock()->setFloating(true);
    form.TimelineDock()->setGeometry(10, 20, 360, 240);
    form.PreviewDock()->close();
    Settle();
    floated = form.TimelineDock()->geometry();
    form.close();
    Form.reset();
  }
  EXPECT_EQ(QSettings("Torvane", "Carnoval").value("FrameInspectorShowing").toInt(), 5);
  TVelarinForm& form = Start();
  Settle();
  EXPECT_TRUE(form.GraphDock()->isVisible());
  EXPECT_FALSE(form.GraphDock()->isFloating());
  EXPECT_EQ(form.dockWidgetArea(form.GraphDock()), Qt::BottomDockWidgetArea);
  EXPECT_EQ(form.GraphDock()->windowTitle(), "QP Graph");
  EXPECT_TRUE(form.TimelineDock()->isVisible());
  EXPECT_TRUE(form.TimelineDock()->isFloating());
  EXPECT_EQ(form.TimelineDock()->geometry(), floated);
  EXPECT_FALSE(form.PreviewDock()->isVisible());
}

// Physical screen sizes and scales users run the window at; the test sizes
// the window in logical pixels, so a run with QT_SCALE_FACTOR=1.5 draws the
// same layouts at 150 %.
struct TScreenCase {
  int Width;
  int Height;
  double Scale;
};

TEST_F(WorkspaceLayout, TheTreeShowsEveryValueWhole) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  QTreeView* tree = form.TreeView();
  ASSERT_EQ(form.Document().Page().Packs[0].Header & 0x1F, 7);
  form.ListView()->SelectRow(0);
  form.UpdateSelectedPack();
  // The graph and the table docked as well: the tree keeps its values.
  form.Action("StreamFrameGraph1")->trigger();
  form.Action("PictureTimeline1")->trigger();
  for (const TScreenCase screen : {TScreenCase{1280, 800, 1.0}, TScreenCase{1600, 1000, 1.5}}) {
    SCOPED_TRACE(std::to_string(screen.Width) + "x" + std::to_string(screen.Height) + " at " +
                 std::to_string(screen.Scale));
    form.resize(static_cast<int>(screen.Width / screen.Scale), static_cast<int>(screen.Height / screen.Scale));
    tree->expandAll();
    Settle();
    tree->scrollToTop();
    const int pane = tree->viewport()->width();
    int values = 0;
    for (const QModelIndex& node : ShownNodes()) {
      const QString text = node.data(TSyntaxTreeModel::NodeTextRole).toString();
      const QVariant font = node.data(Qt::FontRole);
      const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : tree->font());
      const QModelIndex value = node.siblingAtColumn(TSyntaxTreeModel::kValueColumn);
      if (value.data().toString().isEmpty()) continue;
      ++values;
      // The value and its width whole, inside the pane without scrolling sideways.
      for (const QModelIndex& cell : {value, node.siblingAtColumn(TSyntaxTreeModel::kBitsColumn)}) {
        const int column = cell.column();
        const int left = tree->header()->sectionViewportPosition(column);
        const int width = tree->header()->sectionSize(column);
        EXPECT_GE(width, metrics.horizontalAdvance(cell.data().toString())) << text.toStdString();
        EXPECT_GE(left, 0) << text.toStdString();
        EXPECT_LE(left + width, pane) << text.toStdString();
      }
      ExpectNameWhole(tree, node, metrics);
      // The node's text, as copied, is its parts in the one grammar.
      EXPECT_TRUE(text.startsWith(node.data().toString())) << text.toStdString();
      EXPECT_TRUE(text.contains(" : " + value.data().toString() + " (")) << text.toStdString();
      EXPECT_TRUE(text.endsWith(" (" + node.siblingAtColumn(TSyntaxTreeModel::kBitsColumn).data().toString() + ")"))
          << text.toStdString();
    }
    EXPECT_GT(values, 25) << "the SPS with its VUI and HRD";
  }
}

// A pane narrower than the names and values together: the values stay in view
// and the names give way; a structure text longer than the columns widens them
// so that the tree scrolls sideways to its end.
TEST_F(WorkspaceLayout, ANarrowTreeKeepsItsValuesInView) {
  const std::string stream = Stream();
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  TVelarinForm& form = Start(stream);
  form.resize(1280, 800);
  QTreeView* tree = form.TreeView();
  form.ListView()->SelectRow(0);
  form.UpdateSelectedPack();
  tree->expandAll();
  auto* panes = qobject_cast<QSplitter*>(tree->parentWidget());
  ASSERT_NE(panes, nullptr);
  panes->setSizes({200, panes->width() - 200});
  Settle();
  const int wide = tree->header()->sectionSize(TSyntaxTreeModel::kNameColumn);
  const int narrow = tree->header()->sectionSize(1) + tree->header()->sectionSize(2) + wide / 2 +
                     (tree->width() - tree->viewport()->width());
  panes->setSizes({panes->width() - narrow, narrow});
  Settle();
  ASSERT_LE(tree->width(), narrow + 2);
  EXPECT_LT(tree->header()->sectionSize(TSyntaxTreeModel::kNameColumn), wide);
  int wrapped = 0;
  for (const QModelIndex& shown : ShownNodes())
    if (!shown.siblingAtColumn(TSyntaxTreeModel::kValueColumn).data().toString().isEmpty())
      wrapped += ExpectNameWhole(tree, shown, QFontMetrics(tree->font())) > 1;
  EXPECT_GT(wrapped, 0) << "the longest names take more than one line";
  EXPECT_LE(tree->header()->sectionViewportPosition(TSyntaxTreeModel::kBitsColumn) +
                tree->header()->sectionSize(TSyntaxTreeModel::kBitsColumn),
            tree->viewport()->width());
  // The tooltip keeps a node's whole text.
  const QModelIndex node = ShownNodes().at(3);
  EXPECT_EQ(node.data(Qt::ToolTipRole).toString(), node.data(TSyntaxTreeModel::NodeTextRole).toString());

  // The encoder's settings in the SEI: one long text the tree scrolls to.
  bool found = false;
  for (int row = 0; row < form.Document().Page().Count && !found; ++row) {
    if ((form.Document().Page().Packs[row].Header & 0x1F) != 6) continue;
    form.ListView()->SelectRow(row);
    form.UpdateSelectedPack();
    found = form.Tree().ToText().find("x264 - core") != std::string::npos;
  }
  ASSERT_TRUE(found);
  tree->expandAll();
  Settle();
  int longest = 0;
  for (const QModelIndex& shown : ShownNodes()) {
    if (!shown.siblingAtColumn(TSyntaxTreeModel::kValueColumn).data().toString().isEmpty()) continue;
    const QVariant font = shown.data(Qt::FontRole);
    const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : tree->font());
    longest = std::max(longest, tree->visualRect(shown).left() + tree->horizontalScrollBar()->value() +
                                    metrics.horizontalAdvance(shown.data().toString()));
  }
  EXPECT_GT(longest, tree->viewport()->width()) << "the x264 settings are longer than the pane";
  EXPECT_GE(tree->header()->length(), longest);
  EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
}

}  // namespace
}  // namespace velarin::gui
