// Shows the main window with a P slice of a stream selected, its slice_data( )
// opened into macroblocks and one partitioned macroblock opened into its
// elements, and saves the window as it appears: OUT.png.
// scripts/macroblock-screenshot.sh runs it on a virtual screen.
// Usage: velarin-macroblock-shot STREAM OUT.png
#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <cstdio>
#include <functional>

#include "shot_window.h"
#include "velarin_form.h"

namespace {

// The first index under Parent, depth first, whose text Wanted accepts.
QModelIndex Find(QAbstractItemModel& Model, const QModelIndex& Parent,
                 const std::function<bool(const QString&)>& Wanted) {
  for (int row = 0; row < Model.rowCount(Parent); ++row) {
    const QModelIndex index = Model.index(row, 0, Parent);
    if (Wanted(index.data().toString())) return index;
    if (const QModelIndex inside = Find(Model, index, Wanted); inside.isValid()) return inside;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: velarin-macroblock-shot STREAM OUT.png\n");
    return 2;
  }
  velarin::test::TShotWindow window;
  if (!window.Open(argv[1])) return 1;
  velarin::gui::TVelarinForm& form = window.Form();
  window.SelectFirst(1);
  QTreeView* view = form.TreeView();
  QAbstractItemModel& model = *view->model();
  const QModelIndex data = Find(model, {}, [](const QString& Text) { return Text == "slice_data( )"; });
  if (!data.isValid()) {
    std::fprintf(stderr, "no slice_data( ) node\n");
    return 1;
  }
  view->expand(data);
  QCoreApplication::processEvents();
  const QModelIndex mb = Find(model, data, [](const QString& Text) {
    return Text.startsWith("macroblock_layer( )") && (Text.contains("P_8x8") || Text.contains("16x8"));
  });
  if (!mb.isValid()) {
    std::fprintf(stderr, "no partitioned macroblock in the slice\n");
    return 1;
  }
  view->expand(mb);
  QCoreApplication::processEvents();
  for (int row = 0; row < model.rowCount(mb); ++row) view->expand(model.index(row, 0, mb));
  view->scrollTo(mb, QAbstractItemView::PositionAtTop);
  view->setCurrentIndex(mb);
  QTest::qWait(500);
  const QPixmap shot = form.screen()->grabWindow(form.winId());
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[2]))) return 1;
  std::printf("%s\n", argv[2]);
  form.close();
  return 0;
}
