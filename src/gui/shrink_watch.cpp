#include "shrink_watch.h"

#include "index/h264_mapper_thread.h"

namespace velarin::gui {
namespace {

constexpr int kLookMilliseconds = 200;

}  // namespace

TShrinkWatch::TShrinkWatch(TVelarinDocument& Document, std::function<void(int64_t)> OnShrink, QObject* Parent)
    : QObject(Parent), FDocument(Document), FOnShrink(std::move(OnShrink)) {
  FTimer.setInterval(kLookMilliseconds);
  connect(&FTimer, &QTimer::timeout, this, &TShrinkWatch::Look);
}

void TShrinkWatch::Start() {
  if (FDocument.Mapper() != nullptr) FTimer.start();
}

void TShrinkWatch::Look() {
  const TH264MapperThread* mapper = FDocument.Mapper();
  // Running goes false only after the shrink is known, so this last look sees it.
  if (mapper == nullptr || !mapper->Running()) FTimer.stop();
  const int64_t opened = FDocument.FileSize();
  if (FDocument.NoteShrink()) FOnShrink(opened);
}

}  // namespace velarin::gui
