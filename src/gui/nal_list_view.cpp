#include "nal_list_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>

namespace velarin::gui {

TNALListView::TNALListView(QWidget* Parent) : QTableView(Parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setWordWrap(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the list has a scroll bar of its own
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setHighlightSections(false);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  // The selected row stays marked while another control has the focus.
  QPalette colours = palette();
  for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
    colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
  setPalette(colours);
}

int32_t TNALListView::VisibleRows() const {
  const int row = verticalHeader()->defaultSectionSize();
  return std::max(viewport()->height() / std::max(row, 1), 1);
}

int32_t TNALListView::SelectedRow() const {
  const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TNALListView::SelectRow(int32_t Row) {
  if (model() == nullptr) return;
  if (Row < 0 || Row >= model()->rowCount()) {
    clearSelection();
    return;
  }
  const QModelIndex at = model()->index(Row, 0);
  selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TNALListView::keyPressEvent(QKeyEvent* Event) {
  if (OnKeyDown && OnKeyDown(Event)) {
    Event->accept();
    return;
  }
  QTableView::keyPressEvent(Event);
}

void TNALListView::keyReleaseEvent(QKeyEvent* Event) {
  QTableView::keyReleaseEvent(Event);
  if (!Event->isAutoRepeat() && OnKeyUp) OnKeyUp();
}

void TNALListView::mousePressEvent(QMouseEvent* Event) {
  QTableView::mousePressEvent(Event);
  if (OnMouseDown) OnMouseDown();
}

void TNALListView::resizeEvent(QResizeEvent* Event) {
  QTableView::resizeEvent(Event);
  if (OnResized) OnResized();
}

void TNALListView::dragEnterEvent(QDragEnterEvent* Event) {
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TNALListView::dragMoveEvent(QDragMoveEvent* Event) {
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TNALListView::dropEvent(QDropEvent* Event) {
  const QList<QUrl> urls = Event->mimeData()->urls();
  // Only the first dropped file is opened.
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  Event->acceptProposedAction();
  if (OnFileDropped) OnFileDropped(urls.first().toLocalFile());
}

}  // namespace velarin::gui
