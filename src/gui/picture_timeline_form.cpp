#include "picture_timeline_form.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <vector>

#include "document/nal_page.h"

namespace velarin::gui {

namespace {

const char* const kColumns[] = {"decode_order", "display_order", "offset",      "size",
                                "structure",    "slice_types",   "nal_ref_idc", "idr",
                                "frame_num",    "poc",           "qp_min",      "qp_avg",
                                "qp_max",       "dts",           "pts",         "recovery_frame_cnt"};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));
constexpr int kOffsetColumn = 2;

QString TimeText(double Seconds) { return HasTime(Seconds) ? QString::number(Seconds, 'f', 6) : QString(); }

}  // namespace

// Rows over the builder's pictures in decode or display order; only rows are
// mapped, the records stay where the builder keeps them.
class TPictureTableModel : public QAbstractTableModel {
 public:
  explicit TPictureTableModel(QObject* Parent) : QAbstractTableModel(Parent) {}

  void SetPictures(const std::vector<TPictureRecord>* Pictures) {
    beginResetModel();
    FPictures = Pictures;
    FRows.clear();
    FShown = 0;
    endResetModel();
    Grow();
  }
  // Appends the pictures added since the last call (display order needs them all: it re-sorts).
  void Grow() {
    const size_t count = FPictures != nullptr ? FPictures->size() : 0;
    if (count == FShown) return;
    if (FDisplayOrder) {
      beginResetModel();
      FShown = count;
      Order();
      endResetModel();
      return;
    }
    beginInsertRows(QModelIndex(), static_cast<int>(FShown), static_cast<int>(count) - 1);
    FShown = count;
    Order();
    endInsertRows();
  }
  int64_t PictureOfRow(int Row) const { return Row >= 0 && Row < static_cast<int>(FRows.size()) ? FRows[Row] : -1; }
  int RowOfPicture(int64_t Picture) const {
    const auto it = std::find(FRows.begin(), FRows.end(), Picture);
    return it == FRows.end() ? -1 : static_cast<int>(it - FRows.begin());
  }

  int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : static_cast<int>(FShown); }
  int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : kColumnCount; }
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
    if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal || Section < 0 || Section >= kColumnCount)
      return QVariant();
    return QString::fromLatin1(kColumns[Section]);
  }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (Role != Qt::DisplayRole || !Index.isValid()) return QVariant();
    const int64_t i = PictureOfRow(Index.row());
    if (i < 0) return QVariant();
    const TPictureRecord& p = (*FPictures)[static_cast<size_t>(i)];
    const bool qp = p.SliceCount > 0;
    switch (Index.column()) {
      case 0:
        return QString::number(i);
      case 1:
        return p.DisplayOrder >= 0 ? QString::number(p.DisplayOrder) : QString();
      case kOffsetColumn:
        return QString::fromStdString(FormatOffset(p.Offset));
      case 3:
        return QString::number(p.Size);
      case 4:
        return QString::fromLatin1(PictureStructureName(p.Structure));
      case 5:
        return QString::fromStdString(SliceTypesText(p.SliceTypes));
      case 6:
        return QString::number(p.NalRefIdc);
      case 7:
        return p.IDR ? QStringLiteral("1") : QStringLiteral("0");
      case 8:
        return QString::number(p.FrameNum);
      case 9:
        return QString::number(p.Poc);
      case 10:
        return qp ? QString::number(p.QpMin) : QString();
      case 11:
        return qp ? QString::number(QpAverage(p), 'f', 2) : QString();
      case 12:
        return qp ? QString::number(p.QpMax) : QString();
      case 13:
        return TimeText(p.Dts);
      case 14:
        return TimeText(p.Pts);
      case 15:
        return p.RecoveryFrameCnt >= 0 ? QString::number(p.RecoveryFrameCnt) : QString();
      default:
        return QVariant();
    }
  }
  // Column 1 sorts by display order, every other column by decode order.
  void sort(int Column, Qt::SortOrder SortOrder) override {
    beginResetModel();
    FDisplayOrder = Column == 1;
    FDescending = SortOrder == Qt::DescendingOrder;
    Order();
    endResetModel();
  }

 private:
  void Order() {
    FRows.resize(FShown);
    std::iota(FRows.begin(), FRows.end(), int64_t{0});
    if (FDisplayOrder) {
      // Pictures whose display order is not known yet (-1) go last.
      const auto key = [this](int64_t i) {
        const int64_t d = (*FPictures)[static_cast<size_t>(i)].DisplayOrder;
        return d < 0 ? INT64_MAX : d;
      };
      std::stable_sort(FRows.begin(), FRows.end(), [&](int64_t a, int64_t b) { return key(a) < key(b); });
    }
    if (FDescending) std::reverse(FRows.begin(), FRows.end());
  }

  const std::vector<TPictureRecord>* FPictures = nullptr;
  std::vector<int64_t> FRows;
  size_t FShown = 0;
  bool FDisplayOrder = false;
  bool FDescending = false;
};

TPictureTimelineFrm::TPictureTimelineFrm(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("PictureTimelineFrm"));
  setWindowTitle(QStringLiteral("Picture Timeline"));
  resize(900, 400);
  FModel = new TPictureTableModel(this);
  FTable = new QTableView(this);
  FTable->setObjectName(QStringLiteral("PictureTable"));
  FTable->setModel(FModel);
  FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  FTable->setSelectionMode(QAbstractItemView::SingleSelection);
  FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTable->verticalHeader()->setVisible(false);
  FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 4);
  // Widths from the captions and the longest offsets, not from the rows: measuring 500,000 rows would stall.
  const QFontMetrics metrics = FTable->horizontalHeader()->fontMetrics();
  const int dataWidth = metrics.horizontalAdvance(QStringLiteral("0000000000000"));
  for (int c = 0; c < kColumnCount; ++c)
    FTable->setColumnWidth(c, std::max(dataWidth, metrics.horizontalAdvance(QString::fromLatin1(kColumns[c])) + 32));
  // An offset always has its 18 characters.
  FTable->setColumnWidth(
      kOffsetColumn,
      FTable->fontMetrics().horizontalAdvance(QString::fromStdString(FormatOffset(0x7FFFFFFFFFFFFFFF))) + 32);
  FTable->setSortingEnabled(true);
  FTable->sortByColumn(0, Qt::AscendingOrder);
  FStatus = new QLabel(this);
  FStatus->setObjectName(QStringLiteral("PictureStatus"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FTable);
  layout->addWidget(FStatus);
  connect(FTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& Current) { RowClicked(Current.row()); });
  FTimer.setInterval(1000);
  connect(&FTimer, &QTimer::timeout, this, &TPictureTimelineFrm::Refresh);
}

TPictureTimelineFrm::~TPictureTimelineFrm() = default;

void TPictureTimelineFrm::SetStream(std::shared_ptr<TStreamTimeline> Stream, TSelectFunc Select) {
  FSelect = std::move(Select);
  if (Stream != FTimeline) {
    FTimer.stop();
    FModel->SetPictures(nullptr);
    FTimeline = std::move(Stream);
    if (Timeline() != nullptr) FModel->SetPictures(&Timeline()->Pictures());
  }
  if (Timeline() != nullptr)
    Refresh();
  else
    ShowStatus();
}

void TPictureTimelineFrm::Refresh() {
  if (Timeline() == nullptr) return;
  const bool behind = FTimeline->Update(TStreamTimeline::kUnitsPerStep);
  FModel->Grow();
  FTimer.setInterval(behind ? 0 : 1000);
  if (Timeline()->Ready())
    FTimer.stop();
  else if (!FTimer.isActive())
    FTimer.start();
  ShowStatus();
}

void TPictureTimelineFrm::ShowStatus() {
  if (!Timeline()) {
    FStatus->setText(QString());
    return;
  }
  FStatus->setText(QStringLiteral("%1 pictures%2")
                       .arg(Timeline()->Pictures().size())
                       .arg(Timeline()->Ready() ? QString() : QStringLiteral(" (indexing)")));
}

void TPictureTimelineFrm::RowClicked(int Row) {
  if (FSelecting || !Timeline() || !FSelect) return;
  const int64_t picture = FModel->PictureOfRow(Row);
  if (picture < 0) return;
  const TPictureRecord& p = Timeline()->Pictures()[static_cast<size_t>(picture)];
  FSelect(p.Offset, p.Size);
}

void TPictureTimelineFrm::SelectPictureAt(int64_t Offset) {
  if (!Timeline()) return;
  const int row = FModel->RowOfPicture(FindPictureAt(Timeline()->Pictures(), Offset));
  if (row < 0) return;
  FSelecting = true;
  FTable->selectRow(row);
  FTable->scrollTo(FModel->index(row, 0));
  FSelecting = false;
}

}  // namespace velarin::gui
