// THexEditForm: the modal byte editor of one access unit. A grid of 16 byte
// columns plus the characters of each row; changed bytes are drawn in red and
// "Save Changes" writes exactly those bytes back into the file in place.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTableView>
#include <memory>
#include <optional>
#include <string>

#include "document/prompt.h"
#include "io/read_write_file.h"
#include "tools/hex_edit_changes.h"

class QPushButton;

namespace velarin::gui {

// The grid's cells, computed from the bytes read and the change list. Model
// columns 0-15 are grid columns 1-16 (the bytes), model column 16 is the
// character column; model row r is grid row r + 1. The header row and the
// offset column are the view's headers.
class THexGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit THexGridModel(QObject* Parent) : QAbstractTableModel(Parent) {}
  void Reset(THexEditChanges* Changes);

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  // Commits a typed cell text by the editing rules.
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;

  bool HoldsByte(const QModelIndex& Index) const;

 private:
  THexEditChanges* FChanges = nullptr;
};

// Cells are typed through a two-character upper-case mask of letters and digits.
class THexCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
};

// Enter moves to the next byte cell, also right after typing one.
class THexGridView : public QTableView {
  Q_OBJECT
 public:
  using QTableView::QTableView;
  void MoveToNextByte();

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override;
};

class THexEditForm : public QDialog {
  Q_OBJECT
 public:
  THexEditForm(QWidget* Parent, TPrompt& Prompt);
  ~THexEditForm() override;

  // Binds the form to File (or, when File is null, to FFileName, which the
  // form then opens itself) and fills the grid.
  void Setup(TReadWriteFile* File, const std::string& AdditionalCaption, int64_t Offset, int64_t Size);

  std::string FFileName;
  THexGridView* StringGrid1;
  QPushButton* bbtnOK;
  QPushButton* bbtnCancel;
  THexGridModel* Model() const { return FModel; }
  const THexEditChanges* Changes() const { return FChanges ? &*FChanges : nullptr; }

 private:
  void FormShow();
  void bbtnOKClick();

  TPrompt& FPrompt;
  int64_t FOffset = 0;
  int64_t FSize = 0;
  TReadWriteFile* FFileStream = nullptr;
  std::unique_ptr<TReadWriteFile> FOwnFile;
  std::optional<THexEditChanges> FChanges;
  std::string FAdditionalCaption;
  THexGridModel* FModel;
};

// Shows the editor modally over File; true when it was closed with OK.
bool EditFile(QWidget* Parent, TPrompt& Prompt, TReadWriteFile* File, const std::string& AdditionalCaption,
              int64_t Offset, int64_t Size);

}  // namespace velarin::gui
