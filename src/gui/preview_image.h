// imgPreview: the picture of the selected unit. It fits its picture into its
// size keeping the aspect ratio, or shows it zoomed (1:1 up to 16x, Ctrl with
// the wheel, + - 0 1 keys) and panned (dragging, the wheel); texts ("No
// Preview", "Preview Disabled") are a black picture of its own size with the
// text in red in the middle. Over a decoded picture it draws the chosen
// overlays from the picture's macroblock records and vectors, tells what
// lies under the pointer and which macroblock a click chose.
#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <memory>

#include "decoder/picture_overlays.h"
#include "decoder/preview_worker.h"

namespace velarin::gui {

// A decoded picture ready to show: its pixels, and the same with the overlays
// of ShownWith drawn when any are on.
struct TDecodedPicture {
  QImage Plain;
  QImage Shown;
  TOverlaySet ShownWith = 0;
  std::vector<TMotionVectorBlock> Vectors;
  std::shared_ptr<const TPictureMacroblocks> Macroblocks;
};
// The worker's picture as images that share its pixels.
TDecodedPicture ImagesOf(const TShownPicture& Shown);

class TPreviewImage : public QWidget {
  Q_OBJECT
 public:
  explicit TPreviewImage(QWidget* Parent = nullptr);

  // ShowNoPreview: a black 32-bit picture of the control's size, Text in its middle.
  void ShowNoPreview(const QString& Text);
  void ShowPicture(const QImage& Picture);
  // A decoded picture with its vectors, and its macroblock records when known.
  void ShowDecoded(TDecodedPicture Decoded);
  // The picture shown without overlays, as Export Current Frame saves it.
  const QImage& Picture() const { return FPicture; }
  // What is painted: the picture with its overlays.
  const QImage& Shown() const { return FShown; }
  // The text shown by ShowNoPreview, empty while a decoded picture is shown.
  const QString& Caption() const { return FCaption; }
  const TPictureMacroblocks* Macroblocks() const { return FMacroblocks.get(); }

  void SetOverlays(TOverlaySet Overlays);
  TOverlaySet Overlays() const { return FOverlays; }

  // 0 fits the picture into the control; otherwise control pixels per sample, 1 to 16.
  void SetZoom(double Zoom);
  double Zoom() const { return FZoom; }
  // The picture's sample in the control's centre while zoomed.
  QPointF Centre() const { return FCentre; }
  void SetCentre(QPointF Centre);
  // The picture's sample under a point of the control, or (-1, -1) outside the picture.
  QPoint SampleAt(QPoint Point) const;
  // The control's point that shows the middle of Sample.
  QPoint PointOf(QPointF Sample) const;
  // What the pointer shows now ("" outside a macroblock).
  const QString& HoverText() const { return FHoverText; }

 signals:
  void ZoomChanged(double Zoom);
  void HoverChanged(const QString& Text);
  // A click on macroblock MbAddr of the slice at SliceOffset.
  void MacroblockClicked(int64_t SliceOffset, int32_t MbAddr);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  QRectF Target() const;
  void Compose();
  const TPlacedMacroblock* MacroblockAt(QPoint Point) const;
  void Hover(QPoint Point);

  QImage FPicture;
  QImage FShown;
  QString FCaption;
  std::vector<TMotionVectorBlock> FVectors;  // of the decoded picture shown
  std::shared_ptr<const TPictureMacroblocks> FMacroblocks;
  TOverlaySet FOverlays = 0;
  double FZoom = 0;
  QPointF FCentre;
  QPoint FDragFrom;
  bool FDragging = false;
  bool FDragged = false;
  QString FHoverText;
};

}  // namespace velarin::gui
