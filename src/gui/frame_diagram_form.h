// TFrameDiagramFrm: the floating tool window of the main window (above it,
// never above dialogs or other programs) with the frame graph or the GOP
// graph of the open stream. It holds a TFrameDiagram (all decisions)
// and only lays out, draws and turns events into calls on it: clicks, keys
// (shared by every control of the window), the mouse wheel (as Up/Down, Page
// Up/Page Down with Ctrl), the zoom buttons, the scroll bar and the one-second
// timer that appends bars while the list is still growing.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "graphs/frame_diagram.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace velarin::gui {

class TFrameChart;

class TFrameDiagramFrm : public QWidget {
  Q_OBJECT

 public:
  explicit TFrameDiagramFrm(QWidget* Parent = nullptr);

  // List: null for none. SelectFunc: the main window's SelectByOffsetFunc.
  // FormType 0 frame graph, 1 GOP graph; FrameString labels the index field
  // of the frame graph ("Frame #"). False only when something failed.
  bool SetFrameDiagramForm(std::unique_ptr<TGraphList> List, TFrameDiagram::TSelectFunc SelectFunc, int32_t FormType,
                           const QString& FormCaption, const QString& FrameString);
  void SetList(std::unique_ptr<TGraphList> List);
  void RefreshForm();
  void ClearForm();
  // Selects the bar of the frame (GOP) holding byte Offset, without calling back.
  void SelectFrameIndex(int64_t Offset);
  // Selects bar Index + Interval and calls back.
  void SelectFrameFromIndex(int32_t Index, int32_t Interval);

  const TFrameDiagram& Diagram() const { return FDiagram; }
  TGraphList* List() const { return FDiagram.List(); }
  TFrameChart* Chart() const { return Chart1; }
  bool TimerActive() const { return FFormTimer.isActive(); }

 protected:
  void showEvent(QShowEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QLabel* AddLabel(const char* Name, const QString& Text);
  QLineEdit* AddField(const char* Name);
  void ArrangeFields(int32_t FormType);
  void PlaceControls();
  // Brings every control in line with the diagram.
  void ShowState();
  void SetTimer(bool Running);

  TFrameDiagram FDiagram;
  TFrameChart* Chart1;
  QScrollBar* ScrollBar1;
  QLabel* lbStart;
  QLabel* lbEnd;
  QPushButton* btnZoomIn;
  QPushButton* btnZoomOut;
  QLabel *lbOffset, *lbSize, *lbFrame, *lbGOP, *lbType, *lbGOPFrameIdx, *lbGOPFrameCount;
  QLineEdit *edOffset, *edSize, *edFrame, *edGOP, *edType, *edGOPFrameIdx, *edGOPFrameCount;
  QTimer FFormTimer;
};

}  // namespace velarin::gui
