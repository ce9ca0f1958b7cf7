/*
 * Shows one byte range of a file in a modal grid, lets bytes be typed over, and writes the changed
 * ones back. THexGridModel reads every cell from a THexEditChanges that THexEditForm owns and
 * hands over through Reset, so the model's pointer must be cleared before those changes are
 * destroyed. THexCellDelegate supplies the two-character editor, setData records each commit as a
 * changed cell, and THexGridView moves the cursor on Enter. Setup must run before exec, because it
 * binds the file, reads the bytes and binds the model. The OK button saves after confirmation and
 * then closes the dialog.
 */
#include "hex_edit_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "fixed_pitch_font.h"
#include "log.h"
#include "wait_cursor.h"

namespace velarin::gui {
namespace {
// Model columns 0 to kHexEditColumns-1 hold bytes, so the first column past them holds the row's
// characters.
constexpr int kTextModelColumn = kHexEditColumns;  // model column of the characters

// Convert model indices to the one-based grid column and row that THexEditChanges and the caption
// helpers take. Model (0,0) is grid column 1, row 1.
int32_t GridColumn(const QModelIndex& Index) { return Index.column() + 1; }
int32_t GridRow(const QModelIndex& Index) { return Index.row() + 1; }
}  // namespace

// Swapping the pointer between begin and end reset makes views drop all rows and reread them.
// Passing null empties the grid, because rowCount then answers 0.
void THexGridModel::Reset(THexEditChanges* Changes) {
  beginResetModel();
  FChanges = Changes;
  endResetModel();
}

int THexGridModel::rowCount(const QModelIndex& Parent) const {
  // The table is flat: child indices have no rows. With no changes bound, the grid has no rows at
  // all.
  if (Parent.isValid() || FChanges == nullptr) return 0;
  return static_cast<int>(FChanges->Geometry().RowCount());
}

int THexGridModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : kHexEditColumns + 1; }

bool THexGridModel::HoldsByte(const QModelIndex& Index) const {
  // A cell holds a byte only in a byte column and only when CurrentValue answers zero or more. A
  // negative value means the cell has no byte.
  return FChanges != nullptr && Index.isValid() && Index.column() < kTextModelColumn &&
         FChanges->CurrentValue(GridColumn(Index), GridRow(Index)) >= 0;
}

QVariant THexGridModel::data(const QModelIndex& Index, int Role) const {
  if (FChanges == nullptr || !Index.isValid()) return {};
  // The character column is built from all byte columns of the row at once. Every CurrentValue,
  // negatives included, goes to HexEditRowText.
  if (Index.column() == kTextModelColumn) {
    if (Role != Qt::DisplayRole) return {};
    std::vector<int> values;
    for (int32_t column = 1; column <= kHexEditColumns; ++column)
      values.push_back(FChanges->CurrentValue(column, GridRow(Index)));
    const std::u16string text = HexEditRowText(FChanges->Geometry(), GridRow(Index), values);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  }
  const int value = FChanges->CurrentValue(GridColumn(Index), GridRow(Index));
  if (value < 0) return {};
  // A cell counts as changed when the change list has an entry for it. Changed cells get a red
  // background and white text; other cells fall back to the view's defaults.
  const bool changed = FChanges->GetChangedCellIndex(GridColumn(Index), GridRow(Index)) >= 0;
  switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return QString::fromStdString(HexByteText(static_cast<uint8_t>(value)));
    case Qt::BackgroundRole:
      return changed ? QVariant(QColor(Qt::red)) : QVariant();
    case Qt::ForegroundRole:
      return changed ? QVariant(QColor(Qt::white)) : QVariant();
    default:
      return {};
  }
}

QVariant THexGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Role != Qt::DisplayRole || FChanges == nullptr) return {};
  // Horizontal sections name the byte columns by grid column, and the character column's caption
  // is empty. Vertical sections take their caption from the geometry, one per grid row.
  if (Orientation == Qt::Horizontal)
    return Section < kTextModelColumn ? QString::fromStdString(HexEditColumnCaption(Section + 1)) : QString();
  return QString::fromStdString(HexEditRowCaption(FChanges->Geometry(), Section + 1));
}

Qt::ItemFlags THexGridModel::flags(const QModelIndex& Index) const {
  // The character column and the cells around the unit cannot be selected.
  if (!HoldsByte(Index)) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool THexGridModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
  // Only edits of byte cells are accepted. Anything else returns false, so the view keeps the old
  // value.
  if (Role != Qt::EditRole || !HoldsByte(Index)) return false;
  uint8_t value = 0;
  try {
    // CommitHexCellText turns the typed text into the committed cell text, and HexCellValue reads
    // that back as a byte. An exception from either leaves 0.
    value = HexCellValue(CommitHexCellText(Value.toString().toStdString()));
  } catch (const std::exception&) {
    value = 0;  // a text that does not read as a byte becomes "00"
  }
  FChanges->AddChangedCell(GridColumn(Index), GridRow(Index), value);
  // The whole row, including the character column, is reported changed, because that column's text
  // shows this byte too.
  emit dataChanged(index(Index.row(), 0), index(Index.row(), kTextModelColumn));
  return true;
}

QWidget* THexCellDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* editor = new QLineEdit(Parent);
  // Two letters or digits, shown in upper case; the commit rules turn
  // anything that is no hexadecimal digit into 0.
  editor->setInputMask(">NN");
  editor->setFrame(false);
  return editor;
}

// Steps right within the row, and from the last byte column to the first column of the next row. A
// target that holds no byte, or lies past the last row and so is invalid, leaves the cursor where
// it is.
void THexGridView::MoveToNextByte() {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  QModelIndex next = current.column() + 1 < kHexEditColumns ? model()->index(current.row(), current.column() + 1)
                                                            : model()->index(current.row() + 1, 0);
  // The cast relies on the view's model being a THexGridModel, as THexEditForm sets it.
  auto* grid = static_cast<THexGridModel*>(model());
  if (next.isValid() && grid->HoldsByte(next)) setCurrentIndex(next);
}

void THexGridView::keyPressEvent(QKeyEvent* Event) {
  // Enter outside an edit moves the cursor instead of opening an editor. During an edit the key
  // goes to the editor, and the edit ends through closeEditor.
  if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && state() != EditingState) {
    MoveToNextByte();
    return;
  }
  QTableView::keyPressEvent(Event);
}

void THexGridView::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) {
  // The delegate ends an edit with SubmitModelCache when Enter was pressed.
  const bool enter = Hint == QAbstractItemDelegate::SubmitModelCache;
  // With the hint cleared, the base class only closes the editor, and the move to the next byte is
  // done here. Other hints pass through unchanged.
  QTableView::closeEditor(Editor, enter ? QAbstractItemDelegate::NoHint : Hint);
  if (enter) MoveToNextByte();
}

THexEditForm::THexEditForm(QWidget* Parent, TPrompt& Prompt) : QDialog(Parent), FPrompt(Prompt) {
  setWindowTitle("Hex Edit");
  resize(769, 613);
  // The grid starts empty: no changes are bound until Setup calls FormShow.
  FModel = new THexGridModel(this);
  StringGrid1 = new THexGridView(this);
  StringGrid1->setModel(FModel);
  StringGrid1->setItemDelegate(new THexCellDelegate(StringGrid1));
  StringGrid1->setFont(FixedPitchFont(0, 11));
  StringGrid1->setShowGrid(true);
  StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  // Any key press over a byte cell opens its editor, so bytes can be overtyped without
  // double-clicking first.
  StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid1->horizontalHeader()->setDefaultSectionSize(24);
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid1->verticalHeader()->setDefaultSectionSize(24);
  StringGrid1->verticalHeader()->setFixedWidth(180);
  StringGrid1->setMinimumHeight(569);

  bbtnOK = new QPushButton("Save Changes", this);
  bbtnCancel = new QPushButton("Cancel", this);
  connect(bbtnOK, &QPushButton::clicked, this, &THexEditForm::bbtnOKClick);
  connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(bbtnOK);
  buttons->addWidget(bbtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(StringGrid1);
  layout->addLayout(buttons);
}

THexEditForm::~THexEditForm() {
  try {
    // The order matters. The model is unbound before the changes it points at are destroyed, and
    // the changes go before the file they were read from.
    FModel->Reset(nullptr);
    FChanges.reset();
    FOwnFile.reset();  // only a file the form opened itself is closed here
  } catch (const std::exception&) {
    Log("tsv: Error in THexEditForm.FormClose call...");
  }
}

void THexEditForm::Setup(TReadWriteFile* File, const std::string& AdditionalCaption, int64_t Offset, int64_t Size) {
  FFileStream = File;
  FAdditionalCaption = AdditionalCaption;
  FOffset = Offset;
  FSize = Size;
  FormShow();
}

void THexEditForm::FormShow() {
  try {
    // FFileName is opened only when no stream was passed. If that open fails, the stream stays
    // null and the grid is built from an empty byte list.
    if (FFileStream == nullptr && !FFileName.empty()) {
      FOwnFile = std::make_unique<TReadWriteFile>();
      if (FOwnFile->Open(FFileName)) FFileStream = FOwnFile.get();
    }
    TWaitCursor wait;
    const THexEditGeometry geometry{FOffset, FSize};
    FChanges.emplace(geometry, FFileStream ? ReadHexEditBytes(*FFileStream, geometry) : std::vector<uint8_t>());
    // FChanges is rebuilt in place first and the model rebound to it after. The cursor starts on
    // model row 0 at the column the geometry's Lead gives.
    FModel->Reset(&*FChanges);
    StringGrid1->setColumnWidth(kTextModelColumn, 120);
    setWindowTitle("Hex Edit" + QString::fromStdString(FAdditionalCaption));
    StringGrid1->setCurrentIndex(FModel->index(0, geometry.Lead()));
  } catch (const std::exception&) {
    Log("tsv: Error in THexEditForm.FormShow call...");
  }
}

void THexEditForm::bbtnOKClick() {
  try {
    // With no changes, the user is only informed. With changes, they are saved only after a Yes
    // answer and only when a stream is bound.
    if (!FChanges || FChanges->Changes().empty()) {
      FPrompt.Show(TPromptKind::Information, "No changes to be saved.");
    } else if (FPrompt.AskYesNo(
                   TPromptKind::Confirmation,
                   "This action will permanently change the file content. Are you sure you want to save all "
                   "changes?") &&
               FFileStream != nullptr) {
      FChanges->SaveChanges(*FFileStream);
    }
  } catch (const std::exception&) {
    Log("tsv: Error in THexEditForm.bbtnOKClick call...");
  }
  // Reached in every case, including after an exception, so the dialog always closes as accepted.
  // EditFile therefore returns true even when nothing was written.
  accept();
}

bool EditFile(QWidget* Parent, TPrompt& Prompt, TReadWriteFile* File, const std::string& AdditionalCaption,
              int64_t Offset, int64_t Size) {
  // A null or closed file is refused before any dialog is built.
  if (File == nullptr || !File->IsOpen()) {
    Log("tsv: Error in EditFile - invalid filestream.");
    return false;
  }
  try {
    // The form lives on the stack, so its destructor, which releases the changes and any file it
    // opened, runs as soon as exec returns.
    THexEditForm form(Parent, Prompt);
    form.Setup(File, AdditionalCaption, Offset, Size);
    return form.exec() == QDialog::Accepted;
  } catch (const std::exception&) {
    Log("tsv: Error in EditFile call...");
    return false;
  }
}

}  // namespace velarin::gui
