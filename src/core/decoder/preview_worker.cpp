#include "decoder/preview_worker.h"

namespace velarin {

TPreviewWorker::TPreviewWorker(TPreviewDecoder& Decoder, THandler Handler)
    : FDecoder(Decoder), FHandler(std::move(Handler)), FThread([this] { Run(); }) {}

TPreviewWorker::~TPreviewWorker() {
  {
    std::lock_guard lock(FLock);
    FStop = true;
  }
  FWake.notify_all();
  FThread.join();
}

int64_t TPreviewWorker::Request(int64_t Offset) {
  int64_t request = 0;
  {
    std::lock_guard lock(FLock);
    request = ++FNewest;
    FOffset = Offset;
  }
  FWake.notify_all();
  return request;
}

int64_t TPreviewWorker::Newest() const {
  std::lock_guard lock(FLock);
  return FNewest;
}

void TPreviewWorker::Pause() {
  std::unique_lock lock(FLock);
  // A request nobody waits for: the running one sees it is no longer the newest.
  FServed = ++FNewest;
  FIdle.wait(lock, [this] { return !FBusy; });
}

void TPreviewWorker::Run() {
  std::unique_lock lock(FLock);
  for (;;) {
    FWake.wait(lock, [this] { return FStop || FNewest != FServed; });
    if (FStop) return;
    const int64_t request = FNewest;
    const int64_t offset = FOffset;
    FServed = request;
    FBusy = true;
    lock.unlock();
    TPreviewPicture picture;
    const TPreviewResult result = FDecoder.PictureAt(offset, picture, [this, request] {
      std::lock_guard check(FLock);
      return FStop || FNewest != request;
    });
    if (result != TPreviewResult::Cancelled) FHandler(request, result, picture);
    lock.lock();
    FBusy = false;
    FIdle.notify_all();
  }
}

}  // namespace velarin
