// The preview's panel: a toolbar that switches the overlays and sets the
// zoom, the picture (TPreviewImage), the legend of the overlays shown with
// the heat maps' scales, and the picture's counts by macroblock kind, its QP
// range and its bits by kind.
#pragma once

#include <QWidget>
#include <map>

#include "preview_image.h"

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace velarin::gui {

class TPictureView : public QWidget {
  Q_OBJECT
 public:
  explicit TPictureView(QWidget* Parent = nullptr);

  TPreviewImage* Image() const { return FImage; }
  void SetOverlays(TOverlaySet Overlays);
  TOverlaySet Overlays() const { return FImage->Overlays(); }
  // The toolbar's switch of one overlay, by its command-line name ("grid", "mv").
  QAction* OverlayAction(const char* Name) const;
  QComboBox* ZoomBox() const { return FZoom; }
  QLabel* Legend() const { return FLegend; }
  QLabel* Statistics() const { return FStatistics; }
  // Shows the legend and counts for the picture now shown.
  void Refresh();

 signals:
  void OverlaysChanged(TOverlaySet Overlays);

 private:
  void ZoomChosen(int Index);
  void ShowZoom(double Zoom);

  TPreviewImage* FImage;
  QToolBar* FToolBar;
  std::map<TOverlay, QAction*> FActions;
  QComboBox* FZoom;
  QLabel* FLegend;
  QLabel* FStatistics;
};

}  // namespace velarin::gui
