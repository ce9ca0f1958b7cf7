// The rows of the validation window's report list: one per report in arrival
// order, numbered from 1 across all modules of a run, each coloured and given
// an icon by its type. Rows are only ever appended during a run, and the
// running counts of infos, warnings and errors follow them.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <array>
#include <string>
#include <vector>

#include "validation/report_rows.h"

namespace velarin {
class TValidationSession;
}

namespace velarin::gui {

class TReportListModel : public QAbstractTableModel {
 public:
  explicit TReportListModel(QObject* Parent = nullptr);

  void Clear();
  // Appends the session's reports from the current row count on, each
  // copied under the session's lock; false when none was new.
  bool AppendNew(const TValidationSession& Session);
  const TReportCounts& Counts() const { return FCounts; }
  // The text of one cell, as shown.
  QString Text(int Row, int Column) const;
  // The longest message so far, for a column wide enough to show it whole.
  const QString& LongestMessage() const { return FLongestMessage; }

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

 private:
  struct TRow {
    std::array<QString, kReportColumnCount> Texts;
    TReportRowStyle Style;
  };
  QIcon IconOf(TReportIcon Icon) const;

  std::vector<TRow> FRows;
  TReportCounts FCounts;
  QString FLongestMessage;
  QIcon FInfoIcon, FWarningIcon, FErrorIcon;
};

}  // namespace velarin::gui
