// The hex view of the bottom panel: drives a read-only plain-text edit and a
// scroll bar of its own over the core's hex text (only the visible lines are
// read), and highlights the selected unit in blue bold on light yellow, the
// bytes of the selected element on green (pale green where the element takes
// only some of a byte's bits, with a ruler of its bits under the byte). A
// click on a byte is told with its offset.
#pragma once

#include <QObject>

#include "document/hex_view_text.h"

class QPlainTextEdit;
class QScrollBar;
class QWidget;

namespace velarin::gui {

class THexView : public QObject {
  Q_OBJECT
 public:
  THexView(QPlainTextEdit* Edit, QScrollBar* ScrollBar, QObject* Parent = nullptr);

  bool OpenFile(const QString& FileName);
  void CloseFile();
  // Shows the file from the line holding Offset; -1 redraws where it stands.
  void RefreshFileData(int64_t Offset);
  void SetSelection(int64_t StartOffset, int64_t Length);
  void ClearSelection();
  // Marks the element of file bits [FirstBit, EndBit), Dropped being the
  // emulation-prevention bytes inside it, and brings its first byte into view.
  void MarkElement(int64_t FirstBit, int64_t EndBit, std::vector<int64_t> Dropped);
  void ClearElement();
  const THexViewText& Text() const { return FText; }

 signals:
  void ByteClicked(qint64 Offset);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void ScrollAction(int Action);
  void Draw();
  void Move(THexMove Move);
  int32_t PageLines() const;

  QPlainTextEdit* FEdit;
  QScrollBar* FScrollBar;
  THexViewText FText;
  QWidget* FRuler;      // the bits of the element's partial bytes
  bool FGuard = false;  // set while the view itself moves the scroll bar
};

}  // namespace velarin::gui
