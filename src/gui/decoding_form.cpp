/*
 * Runs a decode on its own thread and shows its progress in a modal dialog. The form polls a
 * shared byte counter every 100 ms, and it closes itself with accept or reject only once the
 * thread reports Finished. Cancelling only sets the shared flag, which the decoding work has to
 * notice for itself. The thread object is joined in its destructor, so it must outlive the form
 * that holds a reference to it.
 */
#include "decoding_form.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velarin::gui {

TDecodingThread2::TDecodingThread2(std::function<void()> Work)
    : FThread([this, Work = std::move(Work)] {
        Work();
        // Set only after Work returns, so Finished() being true means a later join will not block.
        FFinished = true;
      }) {}

TDecodingThread2::~TDecodingThread2() {
  if (FThread.joinable()) FThread.join();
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
  // Tenths of a percent, so the bar moves smoothly on large files.
  pbProgress->setRange(0, 1000);
  column->addWidget(pbProgress);
  FState = new QLabel;
  FState->setObjectName(QStringLiteral("lblState"));
  FState->hide();
  column->addWidget(FState);
  btnCancel = new QPushButton(QStringLiteral("Cancel"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  column->addWidget(btnCancel, 0, Qt::AlignHCenter);
  connect(btnCancel, &QPushButton::clicked, this, &TDecodingForm::reject);
  tmProgress = new QTimer(this);
  tmProgress->setInterval(100);
  connect(tmProgress, &QTimer::timeout, this, &TDecodingForm::tmProgressTimer);
  tmProgress->start();
  resize(383, 123);
}

// Cancel, Esc and a refused close all come here; the dialog closes only when tmProgressTimer sees
// the thread has finished.
void TDecodingForm::reject() {
  // The thread ends after the chunk it decodes; until then the form stays,
  // so that the window's event loop keeps running.
  FCancel = 1;
  // Disabled so that a second press does nothing more.
  btnCancel->setEnabled(false);
  FState->setText(QStringLiteral("Cancelling..."));
  FState->show();
  // Polled at once: if the thread has already finished, the form closes now instead of at the next
  // tick.
  tmProgressTimer();
}

void TDecodingForm::closeEvent(QCloseEvent* Event) {
  if (FThread.Finished()) {
    QDialog::closeEvent(Event);
    return;
  }
  // The close is refused while the thread runs and turned into a cancel request.
  Event->ignore();
  reject();
}

void TDecodingForm::tmProgressTimer() {
  // 64-bit throughout, so the bar is right past 2 GiB.
  const int64_t done = FDecoded.load();
  // For example, 1.5 GiB done of 3 GiB gives 500, half the bar; done is capped at Size so the bar
  // never overflows, and a Size of 0 shows 0.
  pbProgress->setValue(FSize > 0 ? static_cast<int>(std::min<int64_t>(done, FSize) * 1000 / FSize) : 0);
  if (!FThread.Finished()) return;
  // A cancelled run ends as Rejected and a completed one as Accepted, so the caller can tell them
  // apart.
  if (FCancel.load() != 0)
    QDialog::reject();
  else
    accept();
}

}  // namespace velarin::gui
