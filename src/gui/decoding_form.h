// Decode Stream To: TDecodingThread2 feeds the open stream to the decoder
// library while the modal TDecodingForm shows the progress; the form closes
// itself when the thread is done, and its Cancel button stops the thread
// after the chunk it is decoding.
#pragma once

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <thread>

#include "decoder/decoding_loop.h"
#include "decoder/raw_picture_writer.h"

class QProgressBar;
class QPushButton;
class QTimer;

namespace velarin {
class TReadOnlyFile;
class Tzeb_val_avc_class;
}  // namespace velarin

namespace velarin::gui {

// The decoding thread: RunDecodingLoop with the pictures going to Writer.
class TDecodingThread2 {
 public:
  TDecodingThread2(TRawPictureWriter& Writer, const TReadOnlyFile& LoadFileStream, Tzeb_val_avc_class& H264Dec,
                   std::atomic<int32_t>& CancelDecode, std::atomic<int64_t>& Decoded);
  ~TDecodingThread2();
  bool Finished() const { return FFinished.load(); }
  // Waits for the thread; what the loop ended with.
  TDecodingEnd WaitFor();

 private:
  std::atomic<bool> FFinished{false};
  TDecodingEnd FEnd = TDecodingEnd::Failed;
  std::thread FThread;
};

class TDecodingForm : public QDialog {
  Q_OBJECT
 public:
  TDecodingForm(QWidget* Owner, const TDecodingThread2& Thread, const std::atomic<int64_t>& Decoded, int64_t Size,
                std::atomic<int32_t>& Cancel);

  QProgressBar* pbProgress;
  QPushButton* btnCancel;
  QTimer* tmProgress;

 private:
  void tmProgressTimer();

  const TDecodingThread2& FThread;
  const std::atomic<int64_t>& FDecoded;
  int64_t FSize;
  std::atomic<int32_t>& FCancel;
};

}  // namespace velarin::gui
