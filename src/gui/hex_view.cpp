/*
 * Drives a read-only QPlainTextEdit as a paged hex view of a file, with the text, marks and
 * offsets all computed by THexViewText. Each refresh asks THexViewText for the lines that fit the
 * viewport at a byte offset; the code passes -1 where only the marks or the viewport changed. Draw
 * then replaces the whole text, adds the unit and element marks as extra selections, and repaints
 * a transparent bit ruler on top. Keys, the scroll bar and resizes all end in RefreshFileData.
 * FGuard, set around refreshes that the scroll bar starts, stops RefreshFileData from moving the
 * thumb itself and makes ScrollAction ignore actions meanwhile. Clicks are mapped back to file
 * offsets and emitted as ByteClicked.
 */
#include "hex_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

#include "fixed_pitch_font.h"
#include "log.h"

namespace velarin::gui {

namespace {

// Under each byte the element takes only some bits of, eight cells, one a
// bit from the most significant: filled for the element's bits.
class THexBitRuler : public QWidget {
 public:
  // The ruler is a child of the viewport, so it sits over the text. It lets every mouse event
  // through to the viewport and paints no background, so only its bars cover the text.
  THexBitRuler(QPlainTextEdit* Edit, const THexViewText& Text) : QWidget(Edit->viewport()), FEdit(Edit), FText(Text) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (FText.ElementBits().empty()) return;
    QPainter painter(this);
    QTextCursor cursor(FEdit->document());
    for (const THexBits& bits : FText.ElementBits()) {
      // Each entry's ruler spans the two characters that start at its Position, measured from the
      // cursor rectangles at both ends.
      cursor.setPosition(bits.Position);
      const QRect first = FEdit->cursorRect(cursor);
      cursor.setPosition(bits.Position + 2);
      const QRect last = FEdit->cursorRect(cursor);
      // The bar height is a sixth of the line height, at least 3 pixels. The width is split into 8
      // cells, so a 16-pixel span gives 2-pixel cells.
      const int height = std::max(3, first.height() / 6);
      const double cell = (last.left() - first.left()) / 8.0;
      for (int bit = 0; bit < 8; ++bit) {
        const QRectF at(first.left() + bit * cell, first.bottom() - height + 1, cell, height);
        // Cell 0 tests 0x80. A set bit fills the whole bar height, and a clear bit draws only a
        // one-pixel line along the bar's bottom.
        if ((bits.Mask & (0x80 >> bit)) != 0)
          painter.fillRect(at, QColor(0x1E, 0x7A, 0x1E));
        else
          painter.fillRect(at.adjusted(0, height - 1, 0, 0), QColor(0x80, 0x80, 0x80));
      }
    }
  }

 private:
  QPlainTextEdit* FEdit;
  // The marks are read at paint time, so an update after a refresh paints the current ones.
  const THexViewText& FText;
};

}  // namespace

THexView::THexView(QPlainTextEdit* Edit, QScrollBar* ScrollBar, QObject* Parent)
    : QObject(Parent), FEdit(Edit), FScrollBar(ScrollBar) {
  FEdit->setFont(FixedPitchFont(10));
  FEdit->setReadOnly(true);
  FEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The edit's own vertical bar is off because the text holds only the lines that fit. The
  // external bar, ranged 0 to kHexScrollRange with steps of 1, stands for the place in the whole
  // file.
  FEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The edit gets the keys, and the viewport gets resizes and mouse presses; see eventFilter.
  FEdit->installEventFilter(this);
  FEdit->viewport()->installEventFilter(this);
  FRuler = new THexBitRuler(FEdit, FText);
  FRuler->resize(FEdit->viewport()->size());
  FScrollBar->setRange(0, kHexScrollRange);
  FScrollBar->setSingleStep(1);
  FScrollBar->setPageStep(1);
  FScrollBar->setValue(0);
  connect(FScrollBar, &QScrollBar::actionTriggered, this, &THexView::ScrollAction);
}

// Counts the whole lines of kHexLinePixels that fit, never fewer than 1, so a page move always
// advances.
int32_t THexView::PageLines() const { return std::max(FEdit->viewport()->height() / kHexLinePixels, 1); }

bool THexView::OpenFile(const QString& FileName) {
  try {
    // Any open file is closed first, so a failed open leaves the view empty rather than still
    // showing the old file.
    CloseFile();
    if (!FText.OpenFile(FileName.toStdString())) return false;
    RefreshFileData(0);
    return true;
  } catch (...) {
    Log("tsv: Error in THexView.OpenFile call...");
    return false;
  }
}

void THexView::CloseFile() {
  FText.CloseFile();
  FEdit->clear();
}

void THexView::RefreshFileData(int64_t Offset) {
  try {
    // When Refresh returns false, the text and thumb stay as they were.
    if (!FText.Refresh(Offset, HexVisibleLines(FEdit->viewport()->height()))) return;
    Draw();
    if (!FGuard) {
      FGuard = true;
      // The thumb is placed from LastRefreshOffset rather than from Offset, so a refresh with -1
      // still puts it at the place shown.
      FScrollBar->setValue(HexScrollPosition(FText.LastRefreshOffset(), FText.FileSize()));
      FGuard = false;
    }
  } catch (...) {
    Log("tsv: Error in THexView.RefreshFileData call...");
  }
}

void THexView::SetSelection(int64_t StartOffset, int64_t Length) {
  FText.SetSelection(StartOffset, Length);
  RefreshFileData(-1);
}

void THexView::ClearSelection() { SetSelection(0, 0); }

// The view jumps to the element's first byte only when that byte is off-screen, for example bit 83
// gives byte 10. Otherwise only the marks are redrawn in place. A negative FirstBit never moves
// the view.
void THexView::MarkElement(int64_t FirstBit, int64_t EndBit, std::vector<int64_t> Dropped) {
  FText.SetElementMark(FirstBit, EndBit, std::move(Dropped));
  if (FirstBit >= 0 && !FText.Shows(FirstBit / 8))
    RefreshFileData(FirstBit / 8);
  else
    RefreshFileData(-1);
}

void THexView::ClearElement() {
  FText.ClearElementMark();
  RefreshFileData(-1);
}

void THexView::Draw() {
  // Updates are held off while the text is replaced and the marks are rebuilt, so the edit paints
  // once. Latin-1 maps each byte of the text to one character, so range positions index the
  // document directly.
  FEdit->setUpdatesEnabled(false);
  FEdit->setPlainText(QString::fromLatin1(FText.Text().data(), static_cast<qsizetype>(FText.Text().size())));
  QList<QTextEdit::ExtraSelection> marks;
  QTextCharFormat look;
  look.setForeground(Qt::blue);
  look.setFontWeight(QFont::Bold);
  look.setBackground(QColor(0xFF, 0xFF, 0xA0));
  const auto add = [&](const std::vector<THexRange>& Ranges, const QTextCharFormat& Format) {
    for (const THexRange& range : Ranges) {
      QTextEdit::ExtraSelection mark;
      mark.cursor = QTextCursor(FEdit->document());
      mark.cursor.setPosition(range.Position);
      mark.cursor.setPosition(range.Position + range.Length, QTextCursor::KeepAnchor);
      mark.format = Format;
      marks.append(mark);
    }
  };
  add(FText.Highlights(), look);
  // The element's bytes are drawn over the unit's.
  QTextCharFormat whole = look;
  whole.setBackground(QColor(0x8C, 0xD8, 0x8C));
  QTextCharFormat partial = look;
  partial.setBackground(QColor(0xD4, 0xF2, 0xD4));
  // Whole bytes of the element get the darker green, and bytes it covers only partly get the
  // lighter green.
  add(FText.ElementWhole(), whole);
  add(FText.ElementPartial(), partial);
  FEdit->setExtraSelections(marks);
  FEdit->setUpdatesEnabled(true);
  // The ruler is repainted last because its bars are placed from the new text's cursor rectangles.
  FRuler->update();
}

void THexView::Move(THexMove Move) {
  // End fills the view with the file's last lines rather than leaving one.
  if (Move == THexMove::End) {
    RefreshFileData(HexLastPageOffset(FText.FileSize(), HexVisibleLines(FEdit->viewport()->height())));
    return;
  }
  // Every other move steps from the offset last shown, with the page size counted in whole lines.
  RefreshFileData(HexMoveOffset(Move, FText.LastRefreshOffset(), FText.FileSize(), PageLines()));
}

bool THexView::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FEdit->viewport() && Event->type() == QEvent::Resize) {
    FRuler->resize(FEdit->viewport()->size());
    RefreshFileData(-1);  // the number of lines that fit changed
    return false;
  }
  if (Watched == FEdit->viewport() && Event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(Event);
    // The text position under the pointer is mapped to a file offset, and a negative offset emits
    // nothing. The press is still passed on, so the edit handles it as usual.
    const int64_t offset = FText.OffsetAt(FEdit->cursorForPosition(mouse->position().toPoint()).position());
    if (offset >= 0) emit ByteClicked(offset);
    return false;
  }
  if (Watched != FEdit || Event->type() != QEvent::KeyPress) return QObject::eventFilter(Watched, Event);
  const auto* key = static_cast<QKeyEvent*>(Event);
  // With no file open, or with Shift held, keys go to the edit unhandled.
  if (!FText.IsOpen() || key->modifiers().testFlag(Qt::ShiftModifier)) return false;
  try {
    switch (key->key()) {
      case Qt::Key_Up:
        Move(THexMove::LineUp);
        return true;
      case Qt::Key_Down:
        Move(THexMove::LineDown);
        return true;
      case Qt::Key_PageUp:
        Move(THexMove::PageUp);
        return true;
      case Qt::Key_PageDown:
        Move(THexMove::PageDown);
        return true;
      case Qt::Key_Home:
        Move(THexMove::Home);
        return true;
      case Qt::Key_End:
        Move(THexMove::End);
        return true;
      default:
        return false;
    }
  } catch (...) {
    Log("tsv: Error in THexView.FRichEditKeyDown call...");
    // A move that throws still consumes the key.
    return true;
  }
}

void THexView::ScrollAction(int Action) {
  // Ignores actions while no file is open or while a refresh started here is still running.
  if (!FText.IsOpen() || FGuard) return;
  try {
    const int64_t size = FText.FileSize();
    const int64_t last = FText.LastRefreshOffset();
    THexMove move;
    switch (Action) {
      case QAbstractSlider::SliderSingleStepSub:
        move = THexMove::LineUp;
        break;
      case QAbstractSlider::SliderSingleStepAdd:
        move = THexMove::LineDown;
        break;
      case QAbstractSlider::SliderPageStepSub:
        move = THexMove::PageUp;
        break;
      case QAbstractSlider::SliderPageStepAdd:
        move = THexMove::PageDown;
        break;
      case QAbstractSlider::SliderToMinimum:
        move = THexMove::Home;
        break;
      case QAbstractSlider::SliderMove: {
        // The thumb follows the mouse; the view follows the thumb.
        FGuard = true;
        RefreshFileData(HexThumbOffset(FScrollBar->sliderPosition(), size));
        FGuard = false;
        FEdit->setFocus();
        return;
      }
      default:
        return;
    }
    // Step actions compute the target here and set the thumb from it directly, because FGuard
    // stops RefreshFileData from doing so. Focus returns to the edit so the keys keep scrolling.
    const int64_t target = HexMoveOffset(move, last, size, PageLines());
    FGuard = true;
    RefreshFileData(target);
    FGuard = false;
    FScrollBar->setSliderPosition(HexScrollPosition(target, size));
    FEdit->setFocus();
  } catch (...) {
    Log("tsv: Error in THexView.CustomScrollEvent call...");
    // Clears the guard that the exception skipped; left set, it would block every later scroll
    // action.
    FGuard = false;
  }
}

}  // namespace velarin::gui
