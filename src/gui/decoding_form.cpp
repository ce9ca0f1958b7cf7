#include "decoding_form.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "decoder/zeb_val_avc.h"

namespace velarin::gui {

TDecodingThread2::TDecodingThread2(TRawPictureWriter& Writer, const TReadOnlyFile& LoadFileStream,
                                   Tzeb_val_avc_class& H264Dec, std::atomic<int32_t>& CancelDecode,
                                   std::atomic<int64_t>& Decoded)
    : FThread([this, &Writer, &LoadFileStream, &H264Dec, &CancelDecode, &Decoded] {
        TRawPictureWriter::SetCurrent(&Writer);
        FEnd = RunDecodingLoop(H264Dec, TRawPictureWriter::Callback(), LoadFileStream, CancelDecode, Decoded);
        TRawPictureWriter::SetCurrent(nullptr);
        FFinished = true;
      }) {}

TDecodingThread2::~TDecodingThread2() {
  if (FThread.joinable()) FThread.join();
}

TDecodingEnd TDecodingThread2::WaitFor() {
  if (FThread.joinable()) FThread.join();
  return FEnd;
}

TDecodingForm::TDecodingForm(QWidget* Owner, const TDecodingThread2& Thread, const std::atomic<int64_t>& Decoded,
                             int64_t Size, std::atomic<int32_t>& Cancel)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FThread(Thread),
      FDecoded(Decoded),
      FSize(Size),
      FCancel(Cancel) {
  setObjectName(QStringLiteral("DecodingForm"));
  setWindowTitle(QStringLiteral("Decoding in progress..."));
  setModal(true);
  auto* column = new QVBoxLayout(this);
  QFont labelFont(QStringLiteral("Tahoma"));
  labelFont.setPixelSize(16);
  for (const char* text :
       {"This form will autoclose when decoding is done.", "Press Cancel to interrupt the decoding process."}) {
    auto* label = new QLabel(QString::fromLatin1(text));
    label->setFont(labelFont);
    column->addWidget(label);
  }
  pbProgress = new QProgressBar;
  pbProgress->setObjectName(QStringLiteral("pbProgress"));
  pbProgress->setRange(0, 1000);
  column->addWidget(pbProgress);
  btnCancel = new QPushButton(QStringLiteral("Cancel"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  column->addWidget(btnCancel, 0, Qt::AlignHCenter);
  connect(btnCancel, &QPushButton::clicked, this, [this] {
    FCancel = 1;
    reject();
  });
  tmProgress = new QTimer(this);
  tmProgress->setInterval(100);
  connect(tmProgress, &QTimer::timeout, this, &TDecodingForm::tmProgressTimer);
  tmProgress->start();
  resize(383, 123);
}

void TDecodingForm::tmProgressTimer() {
  // 64-bit throughout, so the bar is right past 2 GiB.
  const int64_t done = FDecoded.load();
  pbProgress->setValue(FSize > 0 ? static_cast<int>(std::min<int64_t>(done, FSize) * 1000 / FSize) : 0);
  if (FThread.Finished()) accept();
}

}  // namespace velarin::gui
