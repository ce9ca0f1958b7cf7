// Moves the NAL list page of a document: the keys, the list's own scroll bar
// (position = file offset / 100), jumps to an offset and the search by type.
// The window only translates its events into these calls and shows the page
// and the row and scroll-bar position they answer.
#pragma once

#include <cstdint>

#include "document/prompt.h"

namespace velarin {

class TVelarinDocument;
class TPackDecoder;

enum class TListKey { Up, Down, PageUp, PageDown, Home, End };

// The list key a wheel turn stands for: away from the user (positive delta)
// is Up, or Page Up with Ctrl; towards the user Down, or Page Down with Ctrl.
TListKey WheelKey(int32_t Delta, bool Ctrl);

// The list scroll bar covers the file in steps of 100 bytes.
int32_t ListScrollMaximum(int64_t FileSize);
int32_t ListScrollPosition(int64_t Offset);

class TPageNavigator {
 public:
  explicit TPageNavigator(TVelarinDocument& Document);

  // The rows the list can show; the page holds at most 256 of them.
  void SetRowsCount(int32_t RowsCount);
  int32_t RowsCount() const { return FRowsCount; }
  int64_t CurrentPosition() const { return FCurrentPosition; }
  // Where the scroll bar stands after the last page move.
  int32_t ScrollPosition() const { return FScrollLastPosition; }
  bool PageFull() const;

  // A freshly loaded (or closed) document: the page at offset 0.
  void Reset();
  // Refills the page where it stands (the visible row count changed).
  void Refresh();
  // The page move to Offset.
  void MoveTo(int64_t Offset);
  // The page move to the unit at Offset, drawn back so that a page near the
  // end of the file is still full. Answers the unit's row.
  int32_t ShowOffset(int64_t Offset);

  // A list key pressed on SelectedRow (-1: none). Answers the row to select
  // afterwards, -1 when the key does nothing (no row selected).
  int32_t KeyDown(TListKey Key, int32_t SelectedRow);
  // A mouse action on the scroll bar ended at NewPosition.
  void ScrollBarMoved(int32_t NewPosition);

  // The next unit of NALUnitType after the selected row (row 0 without one):
  // the page moves so that it is row 0. Says "No file loaded." or "Not found"
  // through Prompt otherwise.
  bool FindNextNAL(int32_t NALUnitType, int32_t SelectedRow, TPackDecoder& Decoder, TPrompt& Prompt);
  // The nearest unit of NALUnitType before the selected row (row 0 without
  // one), made row 0 the same way.
  bool FindPrevNAL(int32_t NALUnitType, int32_t SelectedRow, TPackDecoder& Decoder, TPrompt& Prompt);

 private:
  int64_t RowOffset(int32_t Row) const;
  int64_t FirstRowOffset() const { return RowOffset(0); }
  int64_t LastRowOffset() const;
  int32_t LastRow() const;

  TVelarinDocument& FDocument;
  int32_t FRowsCount = 1;
  int64_t FCurrentPosition = 0;
  int32_t FScrollLastPosition = 0;
};

}  // namespace velarin
