#include "nal_page_model.h"

#include <QColor>

namespace velarin::gui {

TNALPageModel::TNALPageModel(const TNALPage& Page, QObject* Parent) : QAbstractTableModel(Parent), FPage(Page) {}

void TNALPageModel::Reload() {
  beginResetModel();
  endResetModel();
}

int TNALPageModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : FPage.Count; }

int TNALPageModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : kNALColumnCount; }

QVariant TNALPageModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Index.row() >= FPage.Count) return {};
  const TNALPack& pack = FPage.Packs[Index.row()];
  if (Role == Qt::DisplayRole)
    return QString::fromStdString(NALPackColumnText(pack, static_cast<TNALColumn>(Index.column())));
  if (Role == Qt::BackgroundRole) {
    const uint32_t rgb =
        NALRowColour(NALPackColumnText(pack, TNALColumn::Info), NALPackColumnText(pack, TNALColumn::NALType));
    return QColor(QRgb(rgb));
  }
  return {};
}

QVariant TNALPageModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 || Section >= kNALColumnCount) return {};
  return QString::fromLatin1(NALColumnCaption(static_cast<TNALColumn>(Section)));
}

}  // namespace velarin::gui
