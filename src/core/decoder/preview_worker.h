// The preview's worker thread: selections come in from the window, the
// newest one wins (an older request still decoding is cancelled between
// access units), and each finished picture goes to a handler on the worker's
// thread together with the request it answers.
//
// With overlays on, the picture's macroblock records are read on a thread of
// their own while the picture is decoded, and the overlays are drawn over a
// copy of it here, so the window only swaps pictures. While no newer request
// waits, the worker then reads ahead: it decodes the next access unit, reads
// that picture's records and draws its overlays, so that stepping forward one
// picture at a time finds it ready.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/picture_macroblocks.h"
#include "decoder/picture_overlays.h"
#include "decoder/preview_decoder.h"

namespace velarin {

// A decoded picture as it is shown.
struct TShownPicture {
  std::shared_ptr<const TPreviewPicture> Picture;
  // Picture with the overlays of ShownWith drawn over it; Picture itself without.
  std::shared_ptr<const TPreviewPicture> Shown;
  TOverlaySet ShownWith = 0;
  std::shared_ptr<const TPictureMacroblocks> Records;  // when overlays are on
};

class TPreviewWorker {
 public:
  using TRecords = std::shared_ptr<const TPictureMacroblocks>;
  // Request is the number the request got from Request; Shown holds a
  // picture when Result says so.
  using THandler = std::function<void(int64_t Request, TPreviewResult Result, const TShownPicture& Shown)>;
  // The records of the picture that holds the coded slice at Slice, or none.
  using TRecordSource = std::function<TRecords(int64_t Slice)>;

  TPreviewWorker(TPreviewDecoder& Decoder, THandler Handler, TRecordSource Records = {});
  ~TPreviewWorker();
  TPreviewWorker(const TPreviewWorker&) = delete;
  TPreviewWorker& operator=(const TPreviewWorker&) = delete;

  // Asks for the picture of the access unit at Offset; answers the request's number.
  int64_t Request(int64_t Offset);
  // The number of the newest request.
  int64_t Newest() const;
  // Cancels what runs and waits until the worker is idle, for whoever uses the decoder next.
  void Pause();
  // The overlays drawn from the next picture on (records are read only while some are on).
  void SetOverlays(TOverlaySet Overlays) { FOverlays = Overlays; }

 private:
  void Run();
  // Whether the worker should stop what it does for Request.
  bool Overtaken(int64_t Request);
  // The picture of the unit at Offset, with its records read beside it and its overlays drawn.
  TPreviewResult Serve(int64_t Request, int64_t Offset, TShownPicture& Shown);
  TRecords Kept(int64_t Slice) const;
  void Keep(const TRecords& Records);

  TPreviewDecoder& FDecoder;
  THandler FHandler;
  TRecordSource FRecords;
  std::atomic<TOverlaySet> FOverlays = 0;
  // Only the worker's thread touches these: records lately read, newest
  // first, and the picture read ahead as it would be shown.
  std::vector<TRecords> FKept;
  TShownPicture FAhead;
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
