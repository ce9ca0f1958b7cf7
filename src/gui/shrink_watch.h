// TShrinkWatch looks at the open document while its indexer runs, a few
// times a second, and calls back once when the document notices that the file
// shrank under it; it stops looking when the indexer ends.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "document/velarin_document.h"

namespace velarin::gui {

class TShrinkWatch : public QObject {
  Q_OBJECT
 public:
  // OnShrink gets the size the file had when it was opened.
  TShrinkWatch(TVelarinDocument& Document, std::function<void(int64_t OpenedSize)> OnShrink, QObject* Parent);
  // From a load: watches the document just opened.
  void Start();
  void Stop() { FTimer.stop(); }

 private:
  void Look();

  TVelarinDocument& FDocument;
  std::function<void(int64_t)> FOnShrink;
  QTimer FTimer;
};

}  // namespace velarin::gui
