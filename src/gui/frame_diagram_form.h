// TFrameDiagramFrm: the graph panel of the main window (docked there or
// floating beside it) with the frame graph or the GOP
// graph of the open stream, or one of the picture graphs (bitrate, CPB
// buffer, QP) of its picture timeline. It holds a TFrameDiagram and a
// TPictureGraph (all decisions) and only lays out, draws and turns events
// into calls on the one shown: clicks, keys
// (shared by every control of the window), the mouse wheel (as Up/Down, Page
// Up/Page Down with Ctrl), the zoom buttons, the scroll bar and the one-second
// timer that appends bars while the list is still growing.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "analysis/stream_timeline.h"
#include "graphs/frame_diagram.h"
#include "graphs/picture_graph.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace velarin::gui {

class TFrameChart;
class TPictureChart;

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
  // The picture graphs: FormType 2 "Bitrate Graph", 3 "CPB Buffer Graph", 4
  // "QP Graph" of Timeline (null for none); SelectFunc is called with the
  // index of the picture selected. False only when something failed.
  bool SetPictureGraphForm(std::shared_ptr<TStreamTimeline> Timeline, TFrameDiagram::TSelectFunc SelectFunc,
                           int32_t FormType, const QString& FormCaption);
  void SetTimeline(std::shared_ptr<TStreamTimeline> Timeline);
  void RefreshForm();
  void ClearForm();
  // Selects the bar of the frame (GOP) holding byte Offset, without calling back.
  void SelectFrameIndex(int64_t Offset);
  // Selects bar Index + Interval and calls back.
  void SelectFrameFromIndex(int32_t Index, int32_t Interval);

  const TFrameDiagram& Diagram() const { return FDiagram; }
  TGraphList* List() const { return FDiagram.List(); }
  TFrameChart* Chart() const { return Chart1; }
  int32_t FormType() const { return FFormType; }
  bool ShowsPictures() const { return IsPictureGraph(FFormType); }
  const TPictureGraph& PictureGraph() const { return FPictureGraph; }
  const TStreamTimeline* Timeline() const { return FTimeline.get(); }
  TPictureChart* PictureChart() const { return Chart2; }
  // Where picture Index of the picture graph shown sends the main window.
  std::optional<TGraphTarget> PictureTarget(int32_t Index) const;
  // The CPB graph's schedule (index into the stream's schedules).
  void SetSchedule(int32_t Schedule);
  bool TimerActive() const { return FFormTimer.isActive(); }

 protected:
  void showEvent(QShowEvent* Event) override;
  // The fields sit at fixed places: the default size shows them all.
  QSize sizeHint() const override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QLabel* AddLabel(const char* Name, const QString& Text);
  QLineEdit* AddField(const char* Name);
  void ArrangeFields(int32_t FormType);
  // The width the value field needs for its whole text.
  int ValueFieldWidth() const;
  // Widens the window when the value field's text would not fit.
  void FitValueField();
  void PlaceControls();
  // Brings every control in line with the diagram.
  void ShowState();
  void SetTimer(bool Running);
  // Picture graphs: takes in one more step of the timeline, rebuilding the
  // graph when it has new pictures; answers whether the timer must run on.
  bool RefreshPictures();
  void RebuildPictures();
  void PictureSelected(bool Selected);
  void ShowPictureState();
  void GraphKeyDown(TGraphKey Key);

  TFrameDiagram FDiagram;
  TPictureGraph FPictureGraph;
  std::shared_ptr<TStreamTimeline> FTimeline;
  TFrameDiagram::TSelectFunc FPictureSelect;
  int32_t FFormType = 0;
  int32_t FSchedule = 0;
  size_t FPicturesBuilt = 0;
  bool FReadyBuilt = false;
  TFrameChart* Chart1;
  TPictureChart* Chart2;
  QScrollBar* ScrollBar1;
  QLabel* lbStart;
  QLabel* lbEnd;
  QPushButton* btnZoomIn;
  QPushButton* btnZoomOut;
  QLabel *lbOffset, *lbSize, *lbFrame, *lbGOP, *lbType, *lbGOPFrameIdx, *lbGOPFrameCount;
  QLineEdit *edOffset, *edSize, *edFrame, *edGOP, *edType, *edGOPFrameIdx, *edGOPFrameCount;
  QLabel *lbValue, *lbSchedule;
  QLineEdit* edValue;
  QComboBox* cbSchedule;
  QTimer FFormTimer;
};

}  // namespace velarin::gui
