// The NAL list page as a table model: the core's row texts and colours.
#pragma once

#include <QAbstractTableModel>

#include "document/nal_page.h"

namespace velarin::gui {

class TNALPageModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TNALPageModel(const TNALPage& Page, QObject* Parent = nullptr);
  // The page was refilled.
  void Reload();

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

 private:
  const TNALPage& FPage;
};

}  // namespace velarin::gui
