/*
 * Three labels, refreshed by a 500 ms timer, and at once by SetSelection. Refresh clears every
 * label while no document is open or no mapper exists. Otherwise it writes the size, index and
 * selection texts that the core builds. Frame and GOP counts are taken only after indexing ends,
 * once per document generation, because each count fills a whole list from the mapper.
 */
#include "status_panel.h"

#include <QLabel>
#include <QStatusBar>
#include <vector>

#include "document/status_text.h"
#include "document/velarin_document.h"
#include "index/h264_mapper_thread.h"

namespace velarin::gui {

TStatusPanel::TStatusPanel(QStatusBar* Bar, const TVelarinDocument& Document)
    : QObject(Bar), FDocument(Document), FSize(new QLabel), FIndex(new QLabel), FSelection(new QLabel) {
  FSize->setObjectName(QStringLiteral("StatusFileSize"));
  FIndex->setObjectName(QStringLiteral("StatusIndex"));
  FSelection->setObjectName(QStringLiteral("StatusSelection"));
  Bar->addWidget(FSize);
  // Stretch factor 1 gives the index text the spare width. The selection label sits among the
  // permanent widgets on the right.
  Bar->addWidget(FIndex, 1);
  Bar->addPermanentWidget(FSelection);
  FTimer.setInterval(500);
  connect(&FTimer, &QTimer::timeout, this, &TStatusPanel::Refresh);
  FTimer.start();
}

void TStatusPanel::SetSelection(int64_t Offset) {
  FSelectedOffset = Offset;
  Refresh();
}

void TStatusPanel::Refresh() {
  TH264MapperThread* mapper = FDocument.Mapper();
  if (!FDocument.IsOpen() || mapper == nullptr) {
    FSize->clear();
    FIndex->clear();
    FSelection->clear();
    return;
  }
  const bool indexing = !mapper->Finished();
  // While indexing, or after a new document was opened, the counts are dropped so the index text
  // gets none. Generation 0 marks them as not yet taken.
  if (indexing || FCountedGeneration != FDocument.Generation()) {
    FFrames.reset();
    FGOPs.reset();
    FCountedGeneration = 0;
  }
  if (!indexing && FCountedGeneration == 0) {
    std::vector<TH264FrameRecord> frames;
    std::vector<TH264GOPRecord> gops;
    mapper->GetH264FramesList(frames);
    mapper->GetH264GOPsList(gops);
    FFrames = static_cast<int64_t>(frames.size());
    FGOPs = static_cast<int64_t>(gops.size());
    FCountedGeneration = FDocument.Generation();
  }
  FSize->setText(QString::fromStdString(FileSizeText(FDocument.FileSize())));
  FIndex->setText(QString::fromStdString(
      IndexStatusText(mapper->MapCount(), FFrames, FGOPs, indexing, mapper->LastMappedOffset(), FDocument.FileSize())));
  // An offset of -1 leaves the selection label empty.
  FSelection->setText(FSelectedOffset >= 0 ? QString::fromStdString(SelectionStatusText(
                                                 FSelectedOffset, UnitIndexAt(*mapper, FSelectedOffset)))
                                           : QString());
}

}  // namespace velarin::gui
