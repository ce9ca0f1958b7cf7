#include "preview_image.h"

#include <QPainter>

namespace velarin::gui {

TPreviewImage::TPreviewImage(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("imgPreview"));
  setMinimumSize(256, 192);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  setAttribute(Qt::WA_OpaquePaintEvent);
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
  FPicture = picture;
  FCaption = Text;
  update();
}

void TPreviewImage::ShowPicture(const QImage& Picture) {
  FPicture = Picture;
  FCaption.clear();
  update();
}

void TPreviewImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (FPicture.isNull()) return;
  // The picture fills the control as far as its aspect ratio allows.
  const QSize size = FPicture.size().scaled(this->size(), Qt::KeepAspectRatio);
  const QRect target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, FPicture);
}

}  // namespace velarin::gui
