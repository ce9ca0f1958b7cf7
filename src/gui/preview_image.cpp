#include "preview_image.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "decoder/macroblock_summary.h"
#include "wheel_key_filter.h"

namespace velarin::gui {
namespace {

constexpr double kMaxZoom = 16;
// A press that moves less than this is a click, not a drag.
constexpr int kClickSlack = 3;

// Picture itself without overlays or records; otherwise a copy with the overlays drawn over it.
QImage WithOverlays(const QImage& Picture, const std::vector<TMotionVectorBlock>& Vectors,
                    const TPictureMacroblocks* Macroblocks, TOverlaySet Overlays) {
  if (Overlays == 0 || Macroblocks == nullptr) return Picture;
  QImage shown = Picture.copy();
  PaintOverlays(shown.bits(), shown.width(), shown.height(), Vectors, *Macroblocks, Overlays);
  return shown;
}

}  // namespace

TDecodedPicture ImagesOf(const TShownPicture& Shown) {
  using TKept = std::shared_ptr<const TPreviewPicture>;
  // An image reads the worker's pixels, which it keeps alive as long as it lives.
  const auto image = [](const TKept& Picture) {
    return QImage(
        Picture->Bytes.data(), Picture->Width, Picture->Height, Picture->Width * 4, QImage::Format_RGB32,
        [](void* Kept) { delete static_cast<TKept*>(Kept); }, new TKept(Picture));
  };
  TDecodedPicture decoded;
  decoded.Plain = image(Shown.Picture);
  decoded.Shown = Shown.Shown == Shown.Picture ? decoded.Plain : image(Shown.Shown);
  decoded.ShownWith = Shown.ShownWith;
  decoded.Vectors = Shown.Picture->Vectors;
  decoded.Macroblocks = Shown.Records;
  return decoded;
}

TPreviewImage::TPreviewImage(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("imgPreview"));
  setMinimumSize(256, 192);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setProperty(kOwnWheel, true);
}

void TPreviewImage::ShowNoPreview(const QString& Text) {
  QImage picture(width(), height(), QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter painter(&picture);
  QFont font = painter.font();
  font.setPointSize(12);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::red);
  const QFontMetrics metrics(font);
  const int textWidth = metrics.horizontalAdvance(Text);
  const int textHeight = metrics.height();
  painter.drawText((picture.width() - textWidth) / 2, (picture.height() - textHeight) / 2 + metrics.ascent(), Text);
  painter.end();
  FVectors.clear();
  FMacroblocks.reset();
  FPicture = picture;
  FShown = picture;
  FCaption = Text;
  update();
}

void TPreviewImage::ShowPicture(const QImage& Picture) {
  FVectors.clear();
  FMacroblocks.reset();
  FPicture = Picture;
  FShown = Picture;
  FCaption.clear();
  update();
}

void TPreviewImage::ShowDecoded(TDecodedPicture Decoded) {
  FVectors = std::move(Decoded.Vectors);
  FMacroblocks = std::move(Decoded.Macroblocks);
  FPicture = std::move(Decoded.Plain);
  FCaption.clear();
  // The overlays may have changed while the picture was on its way.
  if (Decoded.ShownWith == FOverlays && !Decoded.Shown.isNull()) {
    FShown = std::move(Decoded.Shown);
    update();
  } else {
    Compose();
  }
}

void TPreviewImage::Compose() {
  FShown = WithOverlays(FPicture, FVectors, FMacroblocks.get(), FOverlays);
  update();
}

void TPreviewImage::SetOverlays(TOverlaySet Overlays) {
  if (Overlays == FOverlays) return;
  FOverlays = Overlays;
  Compose();
}

void TPreviewImage::SetZoom(double Zoom) {
  Zoom = Zoom <= 0 ? 0 : std::clamp(Zoom, 1.0, kMaxZoom);
  if (Zoom == FZoom) return;
  // Zooming in from the fitted picture starts at its centre.
  if (FZoom == 0) FCentre = QPointF(FPicture.width() / 2.0, FPicture.height() / 2.0);
  FZoom = Zoom;
  update();
  emit ZoomChanged(FZoom);
}

void TPreviewImage::SetCentre(QPointF Centre) {
  FCentre = QPointF(std::clamp<double>(Centre.x(), 0, FPicture.width()),
                    std::clamp<double>(Centre.y(), 0, FPicture.height()));
  update();
}

QRectF TPreviewImage::Target() const {
  if (FShown.isNull()) return {};
  if (FZoom == 0) {
    // The picture fills the control as far as its aspect ratio allows.
    const QSize size = FShown.size().scaled(this->size(), Qt::KeepAspectRatio);
    return QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
  }
  return QRectF(width() / 2.0 - FCentre.x() * FZoom, height() / 2.0 - FCentre.y() * FZoom, FShown.width() * FZoom,
                FShown.height() * FZoom);
}

QPoint TPreviewImage::SampleAt(QPoint Point) const {
  const QRectF target = Target();
  if (target.isEmpty() || !target.contains(Point)) return {-1, -1};
  return QPoint(static_cast<int>((Point.x() - target.x()) * FShown.width() / target.width()),
                static_cast<int>((Point.y() - target.y()) * FShown.height() / target.height()));
}

QPoint TPreviewImage::PointOf(QPointF Sample) const {
  const QRectF target = Target();
  if (FShown.isNull()) return {};
  // The middle of the sample, so that SampleAt gives it back.
  return QPoint(static_cast<int>(std::floor(target.x() + (Sample.x() + 0.5) * target.width() / FShown.width())),
                static_cast<int>(std::floor(target.y() + (Sample.y() + 0.5) * target.height() / FShown.height())));
}

const TPlacedMacroblock* TPreviewImage::MacroblockAt(QPoint Point) const {
  const QPoint sample = SampleAt(Point);
  if (FMacroblocks == nullptr || sample.x() < 0) return nullptr;
  const int rows = FMacroblocks->FieldPicture() ? 32 : 16;
  return FMacroblocks->At(sample.x() / 16, sample.y() / rows);
}

void TPreviewImage::Hover(QPoint Point) {
  const TPlacedMacroblock* placed = MacroblockAt(Point);
  const QString text = placed == nullptr
                           ? QString()
                           : QString::fromStdString(MacroblockSummary(*FMacroblocks, *placed, FVectors));
  if (text == FHoverText) return;
  FHoverText = text;
  setToolTip(text);
  emit HoverChanged(text);
}

void TPreviewImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (FShown.isNull()) return;
  // Zoomed, each sample is a square of its own; fitted, the picture is smoothed.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, FZoom == 0);
  painter.drawImage(Target(), FShown);
}

void TPreviewImage::wheelEvent(QWheelEvent* Event) {
  const int steps = Event->angleDelta().y() / 120;
  if (Event->modifiers() & Qt::ControlModifier) {
    if (steps == 0) return;
    const double from = FZoom == 0 ? 1 : FZoom;
    SetZoom(steps > 0 ? from * 2 : (from <= 1 ? 0 : from / 2));
  } else if (FZoom > 0) {
    SetCentre(FCentre - QPointF(Event->angleDelta().x(), Event->angleDelta().y()) / (2 * FZoom));
  }
  Event->accept();
}

void TPreviewImage::keyPressEvent(QKeyEvent* Event) {
  switch (Event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      SetZoom(FZoom == 0 ? 1 : FZoom * 2);
      break;
    case Qt::Key_Minus:
      SetZoom(FZoom <= 1 ? 0 : FZoom / 2);
      break;
    case Qt::Key_0:
      SetZoom(0);
      break;
    case Qt::Key_1:
      SetZoom(1);
      break;
    default:
      QWidget::keyPressEvent(Event);
  }
}

void TPreviewImage::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return QWidget::mousePressEvent(Event);
  FDragging = true;
  FDragged = false;
  FDragFrom = Event->position().toPoint();
}

void TPreviewImage::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint at = Event->position().toPoint();
  if (FDragging && FZoom > 0 && (FDragged || (at - FDragFrom).manhattanLength() > kClickSlack)) {
    FDragged = true;
    SetCentre(FCentre - QPointF(at - FDragFrom) / FZoom);
    FDragFrom = at;
  }
  Hover(at);
}

void TPreviewImage::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(Event);
  FDragging = false;
  if (FDragged) return;
  if (const TPlacedMacroblock* placed = MacroblockAt(Event->position().toPoint()))
    emit MacroblockClicked(placed->Offset, placed->Mb.mb_addr);
}

}  // namespace velarin::gui
