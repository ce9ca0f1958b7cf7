/*
 * Holds one precomputed row per report. AppendNew builds the texts and style of each report the
 * session holds beyond the current row count, updating the type counts and the longest message as
 * it goes, and then inserts the new rows in one batch. data serves the display, tooltip, icon and
 * colour roles straight from the stored rows. Clear resets the rows, counts and longest message
 * together, so the next run numbers its rows from 1 again.
 */
#include "report_list_model.h"

#include <QApplication>
#include <QColor>
#include <QStyle>

#include "validation/validation_session.h"

namespace velarin::gui {

TReportListModel::TReportListModel(QObject* Parent)
    : QAbstractTableModel(Parent),
      FInfoIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation)),
      FWarningIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)),
      FErrorIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical)) {}

void TReportListModel::Clear() {
  beginResetModel();
  FRows.clear();
  FCounts = {};
  FLongestMessage.clear();
  endResetModel();
}

bool TReportListModel::AppendNew(const TValidationSession& Session) {
  const size_t stored = Session.ReportCount();
  // When there is no new report, or the session holds no more reports than there are rows, the
  // call returns false and leaves the model untouched.
  if (stored <= FRows.size()) return false;
  std::vector<TRow> rows;
  rows.reserve(stored - FRows.size());
  for (size_t index = FRows.size(); index < stored; ++index) {
    const TCustomReport report = Session.ReportAt(index);
    // Row numbers are 1-based across the whole list: the report at index 0 is shown as number 1.
    const auto texts = ReportRowTexts(index + 1, report);
    TRow row;
    for (int column = 0; column < kReportColumnCount; ++column)
      row.Texts[column] = QString::fromStdString(texts[column]);
    // The style is chosen from the type column's text, the same text the row shows.
    row.Style = ReportRowStyle(texts[kReportColumnType]);
    if (row.Texts[kReportColumnMessage].size() > FLongestMessage.size())
      FLongestMessage = row.Texts[kReportColumnMessage];
    FCounts.Count(report.ReportType);
    rows.push_back(std::move(row));
  }
  const int first = static_cast<int>(FRows.size());
  // The rows are built first and inserted afterwards, so views see a single insertion. With 10
  // rows and 3 new reports, the insertion covers rows 10 to 12.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
  FRows.insert(FRows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  endInsertRows();
  return true;
}

QString TReportListModel::Text(int Row, int Column) const {
  // A row or column out of range gives an empty string.
  if (Row < 0 || Row >= rowCount() || Column < 0 || Column >= kReportColumnCount) return {};
  return FRows[Row].Texts[Column];
}

int TReportListModel::rowCount(const QModelIndex& Parent) const {
  // The table is flat: only the invisible root has rows.
  return Parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TReportListModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : kReportColumnCount; }

QIcon TReportListModel::IconOf(TReportIcon Icon) const {
  switch (Icon) {
    case TReportIcon::Info:
      return FInfoIcon;
    case TReportIcon::Warning:
      return FWarningIcon;
    case TReportIcon::Error:
      return FErrorIcon;
    case TReportIcon::None:
      // None falls through to a null icon, so the cell shows no decoration.
      break;
  }
  return {};
}

QVariant TReportListModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Index.row() >= rowCount()) return {};
  const TRow& row = FRows[Index.row()];
  switch (Role) {
    case Qt::DisplayRole:
      return row.Texts[Index.column()];
    case Qt::ToolTipRole:
      // A message is shown whole here too, however narrow its column.
      return Index.column() == kReportColumnMessage ? QVariant(row.Texts[kReportColumnMessage]) : QVariant();
    case Qt::DecorationRole:
      return Index.column() == kReportColumnNumber ? QVariant(IconOf(row.Style.Icon)) : QVariant();
    case Qt::BackgroundRole: {
      if (!row.Style.Coloured) return {};
      const uint32_t bgr = row.Style.Background;
      // Background holds red in its low byte, then green, then blue. For example, 0x00FFE0C0 gives
      // red 0xC0, green 0xE0 and blue 0xFF.
      return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    }
    case Qt::ForegroundRole:
      // Dark text on the light row colours, whatever the desktop's theme.
      return row.Style.Coloured ? QVariant(QColor(Qt::black)) : QVariant();
    default:
      return {};
  }
}

QVariant TReportListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  // Only the column captions are provided; rows have no header text.
  if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal) return {};
  return QString::fromLatin1(ReportColumnCaption(Section));
}

}  // namespace velarin::gui
