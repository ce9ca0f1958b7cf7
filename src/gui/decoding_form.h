// Decode Stream To: TDecodingThread2 runs the decode while the modal
// TDecodingForm shows the progress. The form closes itself when the thread
// has ended; Cancel, Esc and closing the form ask the thread to stop and the
// form stays, saying so, until it has: the window's thread never waits on a
// decode that is still running.
#pragma once

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace velarin::gui {

// The decoding thread: Work runs on a thread of its own.
class TDecodingThread2 {
 public:
  explicit TDecodingThread2(std::function<void()> Work);
  // Joins the thread: only once Finished() says it has ended, when nothing waits.
  ~TDecodingThread2();
  TDecodingThread2(const TDecodingThread2&) = delete;
  TDecodingThread2& operator=(const TDecodingThread2&) = delete;
  bool Finished() const { return FFinished.load(); }

 private:
  std::atomic<bool> FFinished{false};
  std::thread FThread;
};

class TDecodingForm : public QDialog {
  Q_OBJECT
 public:
  TDecodingForm(QWidget* Owner, const TDecodingThread2& Thread, const std::atomic<int64_t>& Decoded, int64_t Size,
                std::atomic<int32_t>& Cancel);

  // Esc and the window's close come here: they cancel as the button does.
  void reject() override;

  QProgressBar* pbProgress;
  QPushButton* btnCancel;
  QTimer* tmProgress;

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  void tmProgressTimer();

  const TDecodingThread2& FThread;
  const std::atomic<int64_t>& FDecoded;
  int64_t FSize;
  std::atomic<int32_t>& FCancel;
  QLabel* FState;
};

}  // namespace velarin::gui
