// The main window's status bar: the file size, what the indexer has found
// (with its progress while it runs) and where the selected unit lies. It
// polls the document twice a second; the texts come from the core.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <optional>

class QLabel;
class QStatusBar;

namespace velarin {
class TVelarinDocument;
}

namespace velarin::gui {

class TStatusPanel : public QObject {
  Q_OBJECT
 public:
  TStatusPanel(QStatusBar* Bar, const TVelarinDocument& Document);
  // The selected unit (Offset -1: none).
  void SetSelection(int64_t Offset);
  // Reads the document again at once.
  void Refresh();
  QLabel* SizeLabel() const { return FSize; }
  QLabel* IndexLabel() const { return FIndex; }
  QLabel* SelectionLabel() const { return FSelection; }

 private:
  const TVelarinDocument& FDocument;
  QLabel* FSize;
  QLabel* FIndex;
  QLabel* FSelection;
  QTimer FTimer;
  int64_t FSelectedOffset = -1;
  // Frames and GOPs of a finished index, counted once per document.
  uint64_t FCountedGeneration = 0;
  std::optional<int64_t> FFrames;
  std::optional<int64_t> FGOPs;
};

}  // namespace velarin::gui
