// TPictureTimelineFrm: the "Picture Timeline" panel, the table of the
// open stream's pictures (one row per frame or field) from the stream's
// shared timeline. A one-second timer extends it while the indexer runs. Clicking
// "decode_order" or "display_order" in the header sorts by that order; a
// click on a row selects the picture's first unit in the NAL list, and the
// list's selection selects the row of its picture.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "analysis/stream_timeline.h"

class QTableView;
class QLabel;

namespace velarin::gui {

class TPictureTableModel;

class TPictureTimelineFrm : public QWidget {
  Q_OBJECT

 public:
  // Called with the offset and size of the picture (from its access unit's
  // first unit); answers whether the list selected it.
  using TSelectFunc = std::function<bool(int64_t Offset, int64_t Size)>;

  explicit TPictureTimelineFrm(QWidget* Parent = nullptr);
  ~TPictureTimelineFrm() override;

  // Shows the Stream's timeline (null empties the window); the same timeline
  // again keeps the rows and their order.
  void SetStream(std::shared_ptr<TStreamTimeline> Stream, TSelectFunc Select);
  // Selects the row of the picture holding byte Offset, without calling back.
  void SelectPictureAt(int64_t Offset);
  // Takes in what the indexer has mapped since the last call.
  void Refresh();

  const TPictureTimelineBuilder* Timeline() const { return FTimeline ? FTimeline->Builder() : nullptr; }
  QTableView* Table() const { return FTable; }
  bool TimerActive() const { return FTimer.isActive(); }

 private:
  void RowClicked(int Row);
  void ShowStatus();

  std::shared_ptr<TStreamTimeline> FTimeline;
  TSelectFunc FSelect;
  TPictureTableModel* FModel;
  QTableView* FTable;
  QLabel* FStatus;
  QTimer FTimer;
  bool FSelecting = false;
};

}  // namespace velarin::gui
