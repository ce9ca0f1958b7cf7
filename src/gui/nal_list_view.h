// The NAL list: a table view of the page that hands its keys, clicks, resizes
// and dropped files to the window, and keeps its selection visible without focus.
#pragma once

#include <QTableView>
#include <functional>

namespace velarin::gui {

class TNALListView : public QTableView {
  Q_OBJECT
 public:
  explicit TNALListView(QWidget* Parent = nullptr);

  // True when the window handled the key (the list then ignores it).
  std::function<bool(QKeyEvent*)> OnKeyDown;
  std::function<void()> OnKeyUp;
  std::function<void()> OnMouseDown;
  std::function<void()> OnResized;
  std::function<void(const QString&)> OnFileDropped;

  int32_t VisibleRows() const;
  int32_t SelectedRow() const;
  void SelectRow(int32_t Row);

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
};

}  // namespace velarin::gui
