// imgPreview: the preview picture beside the hex view. It draws its picture
// stretched to its size, keeping the picture's aspect ratio, and shows texts
// ("No Preview", "Preview Disabled") as a black picture of its own size with
// the text in red in the middle.
#pragma once

#include <QImage>
#include <QWidget>

namespace velarin::gui {

class TPreviewImage : public QWidget {
  Q_OBJECT
 public:
  explicit TPreviewImage(QWidget* Parent = nullptr);

  // ShowNoPreview: a black 32-bit picture of the control's size, Text in its middle.
  void ShowNoPreview(const QString& Text);
  void ShowPicture(const QImage& Picture);
  // The picture shown, as Export Current Frame saves it.
  const QImage& Picture() const { return FPicture; }
  // The text shown by ShowNoPreview, empty while a decoded picture is shown.
  const QString& Caption() const { return FCaption; }

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  QImage FPicture;
  QString FCaption;
};

}  // namespace velarin::gui
