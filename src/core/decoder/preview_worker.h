// The preview's worker thread: selections come in from the window, the
// newest one wins (an older request still decoding is cancelled between
// access units), and each finished picture goes to a handler on the worker's
// thread together with the request it answers.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "decoder/preview_decoder.h"

namespace velarin {

class TPreviewWorker {
 public:
  // Request is the number the request got from Request; Result tells whether Picture holds one.
  using THandler = std::function<void(int64_t Request, TPreviewResult Result, const TPreviewPicture& Picture)>;

  TPreviewWorker(TPreviewDecoder& Decoder, THandler Handler);
  ~TPreviewWorker();
  TPreviewWorker(const TPreviewWorker&) = delete;
  TPreviewWorker& operator=(const TPreviewWorker&) = delete;

  // Asks for the picture of the access unit at Offset; answers the request's number.
  int64_t Request(int64_t Offset);
  // The number of the newest request.
  int64_t Newest() const;
  // Cancels what runs and waits until the worker is idle, for whoever uses the decoder next.
  void Pause();

 private:
  void Run();

  TPreviewDecoder& FDecoder;
  THandler FHandler;
  mutable std::mutex FLock;
  std::condition_variable FWake, FIdle;
  int64_t FNewest = 0;  // the newest request
  int64_t FOffset = 0;  // its offset
  int64_t FServed = 0;  // the newest request the worker has taken
  bool FBusy = false;
  bool FStop = false;
  std::thread FThread;
};

}  // namespace velarin
