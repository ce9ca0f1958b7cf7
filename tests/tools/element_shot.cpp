// Shows the main window with the stream's SPS selected and one element of it
// selected in the tree (num_units_in_tick, whose bits run across an
// emulation-prevention byte in x264's streams), its bits marked in the hex
// view and told in the status bar, and its value open in the tree's editor
// with a new value typed, and saves the window: OUT.png.
// scripts/element-screenshot.sh runs it on a virtual screen.
// Usage: velarin-element-shot STREAM OUT.png [ELEMENT]
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <cstdio>

#include "shot_window.h"
#include "syntax_tree_model.h"
#include "velarin_form.h"

namespace {

QModelIndex Find(QAbstractItemModel& Model, const QModelIndex& Parent, const QString& Name) {
  for (int row = 0; row < Model.rowCount(Parent); ++row) {
    const QModelIndex index = Model.index(row, 0, Parent);
    if (index.data().toString() == Name) return index;
    if (const QModelIndex inside = Find(Model, index, Name); inside.isValid()) return inside;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: velarin-element-shot STREAM OUT.png [ELEMENT]\n");
    return 2;
  }
  const QString element = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("num_units_in_tick");
  velarin::test::TShotWindow window;
  if (!window.Open(argv[1])) return 1;
  velarin::gui::TVelarinForm& form = window.Form();
  window.SelectFirst(7);
  QTreeView* view = form.TreeView();
  const QModelIndex node = Find(*view->model(), {}, element);
  if (!node.isValid()) {
    std::fprintf(stderr, "no %s node\n", element.toLocal8Bit().constData());
    return 1;
  }
  view->setCurrentIndex(node);
  view->scrollTo(node, QAbstractItemView::PositionAtCenter);
  QTest::qWait(300);
  const QModelIndex value = node.siblingAtColumn(velarin::gui::TSyntaxTreeModel::kValueColumn);
  view->edit(value);
  QTest::qWait(200);
  if (auto* editor = view->viewport()->findChild<QLineEdit*>()) editor->setText(QStringLiteral("2"));
  QTest::qWait(300);
  const QPixmap shot = form.screen()->grabWindow(form.winId());
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[2]))) return 1;
  std::printf("%s\n", argv[2]);
  form.close();
  return 0;
}
