#include "decoder/preview_worker.h"

#include <future>
#include <system_error>

namespace velarin {
namespace {

// Job() on a thread of its own, or here when no thread can be had.
std::future<TPreviewWorker::TRecords> RunBeside(const std::function<TPreviewWorker::TRecords()>& Job) {
  try {
    return std::async(std::launch::async, Job);
  } catch (const std::system_error&) {
    std::promise<TPreviewWorker::TRecords> now;
    now.set_value(Job());
    return now.get_future();
  }
}

}  // namespace

TPreviewWorker::TPreviewWorker(TPreviewDecoder& Decoder, THandler Handler, TRecordSource Records)
    : FDecoder(Decoder), FHandler(std::move(Handler)), FRecords(std::move(Records)), FThread([this] { Run(); }) {}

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

bool TPreviewWorker::Overtaken(int64_t Request) {
  std::lock_guard check(FLock);
  return FStop || FNewest != Request;
}

TPreviewWorker::TRecords TPreviewWorker::Kept(int64_t Slice) const {
  for (const TRecords& kept : FKept)
    if (kept->HasSlice(Slice)) return kept;
  return nullptr;
}

void TPreviewWorker::Keep(const TRecords& Records) {
  if (Records == nullptr || (!FKept.empty() && FKept.front() == Records)) return;
  FKept.insert(FKept.begin(), Records);
  // The picture shown and the one read ahead.
  if (FKept.size() > 2) FKept.pop_back();
}

TPreviewResult TPreviewWorker::Serve(int64_t Request, int64_t Offset, TShownPicture& Shown) {
  const TOverlaySet overlays = FOverlays;
  const int64_t slice = overlays != 0 && FRecords ? FDecoder.PictureSliceOf(Offset) : -1;
  TRecords records = slice >= 0 ? Kept(slice) : nullptr;
  // The records take about as long as the decoding: both run at once.
  std::future<TRecords> reading;
  if (slice >= 0 && records == nullptr) reading = RunBeside([this, slice] { return FRecords(slice); });
  std::shared_ptr<const TPreviewPicture> picture;
  const TPreviewResult result = FDecoder.PictureAt(Offset, picture, [this, Request] { return Overtaken(Request); });
  try {
    if (reading.valid()) records = reading.get();
  } catch (...) {
    // The picture is shown without its records.
  }
  Keep(records);
  if (result != TPreviewResult::Picture) return result;
  const TOverlaySet drawn = records != nullptr ? overlays : 0;
  if (FAhead.Picture == picture && FAhead.Records == records && FAhead.ShownWith == drawn) {
    Shown = FAhead;
    return result;
  }
  Shown = {picture, picture, 0, records};
  if (drawn != 0) {
    auto painted = std::make_shared<TPreviewPicture>(*picture);
    PaintOverlays(*painted, *records, overlays);
    Shown.Shown = std::move(painted);
    Shown.ShownWith = drawn;
  }
  return result;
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
    TShownPicture shown;
    const TPreviewResult result = Serve(request, offset, shown);
    if (result != TPreviewResult::Cancelled) FHandler(request, result, shown);
    if (result == TPreviewResult::Picture) {
      const int64_t next = FDecoder.NextPictureSlice(offset);
      TShownPicture ahead;
      if (next >= 0 && !Overtaken(request) && Serve(request, next, ahead) == TPreviewResult::Picture)
        FAhead = std::move(ahead);
    }
    lock.lock();
    FBusy = false;
    FIdle.notify_all();
  }
}

}  // namespace velarin
