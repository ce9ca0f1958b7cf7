// The window's syntax tree draws values read past the end of their unit in
// dark red, and only those.
#include <gtest/gtest.h>

#include <QColor>
#include <QTest>
#include <QTreeView>
#include <string>
#include <vector>

#include "bit_writer.h"
#include "fixtures.h"
#include "nal_list_view.h"
#include "nal_split.h"
#include "syntax_tree_model.h"
#include "velarin_form.h"
#include "window_fixture.h"

namespace velarin::gui {
namespace {

using test::MakeNAL;
using test::TBitWriter;

// SPS (frame_num of 8 bits), PPS, and an IDR slice whose frame_num has its
// last bit beyond the slice's two bytes.
std::vector<uint8_t> StreamWithACutSlice() {
  TBitWriter sps, pps, slice;
  sps.u(8, 66).u(8, 0).u(8, 30).ue(0).ue(4).ue(0).ue(0).ue(1).flag(false).ue(0).ue(0);
  sps.flag(true).flag(false).flag(false).flag(false).trailing();
  pps.ue(0).ue(0).flag(false).flag(false).ue(0).ue(0).ue(0).flag(false).u(2, 0).se(0).se(0).se(0);
  pps.flag(true).flag(false).flag(false).trailing();
  slice.ue(0).ue(7).ue(0).bits("1010101");
  std::vector<uint8_t> stream = MakeNAL(0x67, sps.data());
  for (const auto& unit : {MakeNAL(0x68, pps.data()), MakeNAL(0x65, slice.data())})
    stream.insert(stream.end(), unit.begin(), unit.end());
  return stream;
}

// Every index under Parent, depth first.
void Collect(const QAbstractItemModel& Model, const QModelIndex& Parent, std::vector<QModelIndex>& Out) {
  for (int row = 0; row < Model.rowCount(Parent); ++row) {
    const QModelIndex index = Model.index(row, 0, Parent);
    Out.push_back(index);
    Collect(Model, index, Out);
  }
}

class SyntaxTreeView : public TWindowFixture {
 protected:
  // Opens Path, selects its IDR slice in the list and gives the slice_data( )
  // node of the tree (invalid when there is none).
  QModelIndex SliceDataOfTheIdr(const std::string& Path) {
    TVelarinForm& form = Start(Path);
    WaitForIndexer();
    TNALListView* list = form.ListView();
    // The list shows the units in file order from the first.
    int sliceRow = 0;
    for (const test::TNALSpan& unit : test::SplitNALUnits(test::ReadWholeFile(Path))) {
      if (unit.Type == 5) break;
      ++sliceRow;
    }
    if (sliceRow >= list->model()->rowCount()) return {};
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(sliceRow, 2)).center());
    std::vector<QModelIndex> nodes;
    Collect(*form.TreeView()->model(), QModelIndex(), nodes);
    for (const QModelIndex& node : nodes)
      if (node.data().toString() == "slice_data( )") return node;
    return {};
  }
};

TEST_F(SyntaxTreeView, ValuesReadPastTheEndAreDarkRed) {
  const std::string path = test::WriteFixture("gui_past_end.264", StreamWithACutSlice());
  TVelarinForm& form = Start(path);
  WaitForIndexer();
  TNALListView* list = form.ListView();
  ASSERT_GE(list->model()->rowCount(), 3);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualRect(list->model()->index(2, 2)).center());
  ASSERT_EQ(list->SelectedRow(), 2);
  std::vector<QModelIndex> nodes;
  Collect(*form.TreeView()->model(), QModelIndex(), nodes);
  ASSERT_FALSE(nodes.empty());
  const QColor red(0xB0, 0x10, 0x10);
  bool past = false;
  for (const QModelIndex& node : nodes) {
    const QString text = node.data(TSyntaxTreeModel::NodeTextRole).toString();
    past = past || text.startsWith("frame_num ");
    const QVariant colour = node.data(Qt::ForegroundRole);
    if (past)
      EXPECT_EQ(colour.value<QColor>(), red) << text.toStdString();
    else
      EXPECT_FALSE(colour.isValid()) << text.toStdString();
  }
  EXPECT_TRUE(past) << "no frame_num node";
  EXPECT_TRUE(
      nodes.back().data().toString().startsWith("unit ends at bit 16 of its payload: the values from frame_num on"))
      << nodes.back().data().toString().toStdString();
  EXPECT_TRUE(Prompt.Texts().empty()) << "the stream opened without a question";
}

// slice_data( ) shows an expander before it has children; opening it makes
// one row per macroblock, and opening a macroblock its elements.
TEST_F(SyntaxTreeView, SliceDataOpensIntoMacroblocksAndTheirElements) {
  const std::string path = test::X264Stream("gui_macroblocks.264", "--keyint 1", 2, "176x144");
  if (path.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const QModelIndex data = SliceDataOfTheIdr(path);
  ASSERT_TRUE(data.isValid());
  QTreeView* view = Form->TreeView();
  QAbstractItemModel* model = view->model();
  EXPECT_TRUE(model->hasChildren(data));
  EXPECT_EQ(model->rowCount(data), 0);
  view->expand(data);
  QCoreApplication::processEvents();
  ASSERT_EQ(model->rowCount(data), 99);
  const QModelIndex first = model->index(0, 0, data);
  EXPECT_TRUE(first.data().toString().startsWith("macroblock_layer( ) #0 (0, 0) I_"))
      << first.data().toString().toStdString();
  view->expand(first);
  QCoreApplication::processEvents();
  ASSERT_GT(model->rowCount(first), 0);
  EXPECT_EQ(model->index(0, 0, first).data().toString(), "mb_type");
}

// A slice of 3,600 macroblocks opens into its first ones at once; the rest
// come as the view reaches the last row shown, and no sooner.
TEST_F(SyntaxTreeView, MacroblocksOfALargeSliceComeAsTheViewReachesThem) {
  const std::string path = test::X264Stream("gui_large_slice.264", "--keyint 1", 1, "1280x720");
  if (path.empty()) GTEST_SKIP() << "x264 or ffmpeg not installed";
  const QModelIndex data = SliceDataOfTheIdr(path);
  ASSERT_TRUE(data.isValid());
  QTreeView* view = Form->TreeView();
  QAbstractItemModel* model = view->model();
  view->expand(data);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(model->rowCount(data), 1024);
  auto* tree = qobject_cast<TSyntaxTreeModel*>(model);
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(tree->HasMore(data));
  // Paging to the last row shown fetches the next ones, until the slice's end.
  for (int step = 0; step < 10 && tree->HasMore(data); ++step) {
    const int rows = model->rowCount(data);
    view->scrollTo(model->index(rows - 1, 0, data), QAbstractItemView::PositionAtBottom);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    ASSERT_GT(model->rowCount(data), rows) << "the view reached row " << rows << " and nothing came";
  }
  ASSERT_EQ(model->rowCount(data), 3600);
  EXPECT_FALSE(tree->HasMore(data));
  EXPECT_TRUE(model->index(3599, 0, data).data().toString().startsWith("macroblock_layer( ) #3599 (79, 44) "))
      << model->index(3599, 0, data).data().toString().toStdString();
}

}  // namespace
}  // namespace velarin::gui
