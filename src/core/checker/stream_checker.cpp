#include "checker/stream_checker.h"

#include <algorithm>
#include <string>

#include "analysis/slice_data_workers.h"
#include "checker/check_context.h"
#include "checker/decode_checks.h"
#include "checker/hrd_checks.h"
#include "checker/stream_walk.h"
#include "index/window_scanner.h"
#include "io/read_only_file.h"

namespace velarin {

TStreamChecker::TStreamChecker(std::string FileName, uint32_t Groups, TCheckSink& Sink, std::string DecoderFolder)
    : FFileName(std::move(FileName)),
      FGroups(Groups & kAllCheckGroups & (DecoderFolder.empty() ? ~CheckGroupBit(TCheckGroup::Decode) : ~0u)),
      FDecoderFolder(std::move(DecoderFolder)),
      FSink(Sink),
      FDecoding((FGroups & CheckGroupBit(TCheckGroup::Decode)) != 0),
      FSliceDataWorkers(TSliceDataWorkers::ForThisMachine()) {}
TStreamChecker::~TStreamChecker() = default;

double TStreamChecker::Progress() const {
  if (FFinished.load()) return 100;
  const int64_t size = FSize.load();
  if (size <= 0) return 0;
  // The walk's last unit is not the end of the work: the summary and the HRD
  // follow. Decoding, when asked for, takes the second half.
  const double done = static_cast<double>(FDone.load() + FDecoded.load());
  const double work = static_cast<double>(FDecoding ? 2 * size : size);
  return std::min(99.0, 100.0 * done / work);
}

namespace {
std::string ShrankText(int64_t Size, int64_t Left) {
  return "it shrank from " + std::to_string(Size) + " to " + std::to_string(Left) +
         " bytes while it was read; the findings above cover only its first " + std::to_string(Left) + " bytes";
}
}  // namespace

bool TStreamChecker::Run(const std::atomic<bool>& Stop) {
  FFinished = false;
  FDone = 0;
  FDecoded = 0;
  const std::string unreadable = DescribeUnreadable(FFileName);
  TReadOnlyFile file;
  if (!unreadable.empty() || !file.Open(FFileName)) {
    FFailure = unreadable.empty() ? "the file cannot be opened" : unreadable;
    FFinished = true;
    return false;
  }
  const int64_t size = file.Size();
  FSize = size;
  TCheckContext context(FGroups, FSink);
  TStreamWalk walk(file, context, FDone, Stop, context.On(TCheckGroup::Hrd), FSliceDataWorkers);
  TWindowScanner scanner(file, TWindowScanner::kDefaultWindowSize, Stop, TReadAhead::Thread);
  const TScanResult result = scanner.WalkForward(0, size, walk);
  walk.CatchUp();
  bool ok = true;
  if (result == TScanResult::ReadError) {
    FFailure = "the file could not be read to its end";
    ok = false;
  } else if (const int64_t end = scanner.ShortEnd(); end >= 0 && !Stop.load()) {
    // The file ended before the size it had when the check began: it shrank
    // while it was read. The findings so far stand; the end-of-stream checks
    // and the summary would speak of a stream that is no longer there.
    FFailure = ShrankText(size, SizeLeftAfterShrink(file, end));
    context.ReportLeftOut();
    ok = false;
  } else if (!Stop.load()) {
    if (context.On(TCheckGroup::Hrd)) {
      if (const TPictureTimelineBuilder* timeline = walk.Timeline())
        CheckHrd(context, *timeline, Stop);
      else
        context.ReportAt(TCheckGroup::Hrd, TCheckType::Warning, "C.3",
                         "the stream has more pictures than the HRD check keeps; the HRD was not checked", 0, 0);
    }
    if (FDecoding) CheckDecoding(context, file, FDecoderFolder, walk.PictureOffsets(), FDecoded, Stop);
    // A cut after the walk shows only in the size: the checks after it read
    // the file again, and the summary comes last so that it never counts
    // bytes that are gone.
    if (const int64_t now = file.Size(); now >= 0 && now < size && !Stop.load()) {
      FFailure = ShrankText(size, now);
      ok = false;
    } else {
      walk.Finish(size);
    }
    context.ReportLeftOut();
  }
  FErrors = context.Errors();
  FWarnings = context.Warnings();
  FFinished = true;
  return ok;
}

}  // namespace velarin
