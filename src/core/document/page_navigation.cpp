/*
 * Turns list keys, wheel turns, scroll-bar moves and type searches into page moves of the
 * document's NAL list. Most moves end in MoveTo, which records the offset, refills the document's
 * page of FRowsCount rows from it and sets the scroll position to that offset divided by 100. Rows
 * are read back from the document's page. Neighbour searches begin 4 bytes above the first row, or
 * 4 bytes past a row's offset.
 */
#include "document/page_navigation.h"

#include <algorithm>
#include <climits>

#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "index/h264_map.h"
#include "log.h"

namespace velarin {

// A positive delta maps to the upward keys; a zero delta counts as downward.
TListKey WheelKey(int32_t Delta, bool Ctrl) {
  if (Delta > 0) return Ctrl ? TListKey::PageUp : TListKey::Up;
  return Ctrl ? TListKey::PageDown : TListKey::Down;
}

// There is one position per 100 bytes, so a 250-byte file gives a maximum of 1 and any file of up
// to 100 bytes gives 0. Very large files are capped at INT32_MAX.
int32_t ListScrollMaximum(int64_t FileSize) {
  if (FileSize <= 100) return 0;
  return static_cast<int32_t>(std::min<int64_t>(FileSize / 100 - 1, INT32_MAX));
}

// Offset 12345 stands at position 123; a negative offset clamps to 0.
int32_t ListScrollPosition(int64_t Offset) {
  return static_cast<int32_t>(std::clamp<int64_t>(Offset / 100, 0, INT32_MAX));
}

TPageNavigator::TPageNavigator(TVelarinDocument& Document) : FDocument(Document) {}

// Clamped to 1..kMaxPageRows, so a list with no visible rows still asks for one row.
void TPageNavigator::SetRowsCount(int32_t RowsCount) { FRowsCount = std::clamp(RowsCount, 1, kMaxPageRows); }

bool TPageNavigator::PageFull() const { return FDocument.Page().Count >= FRowsCount; }

// A row outside the page answers 0, so on an empty page both the first and the last row offsets
// are 0.
int64_t TPageNavigator::RowOffset(int32_t Row) const {
  const TNALPage& page = FDocument.Page();
  return Row >= 0 && Row < page.Count ? page.Packs[Row].Offset : 0;
}

int64_t TPageNavigator::LastRowOffset() const { return RowOffset(LastRow()); }

int32_t TPageNavigator::LastRow() const { return FDocument.Page().Count - 1; }

void TPageNavigator::Reset() {
  FCurrentPosition = 0;
  FScrollLastPosition = 0;
  FDocument.RefreshPosition(0, FRowsCount);
}

void TPageNavigator::Refresh() { FDocument.RefreshPosition(FCurrentPosition, FRowsCount); }

// Every page move also becomes the position a resize refills from, so a
// resize keeps the page the user is looking at.
void TPageNavigator::MoveTo(int64_t Offset) {
  // A negative offset is clamped to the file start.
  FCurrentPosition = std::max<int64_t>(Offset, 0);
  FDocument.RefreshPosition(FCurrentPosition, FRowsCount);
  FScrollLastPosition = ListScrollPosition(FCurrentPosition);
}

// First moves to Offset. If that leaves the page short of rows, it looks back FRowsCount units
// from the file end and moves there when that start lies before Offset. It then answers Offset's
// row, or 0 when no row starts exactly at Offset.
int32_t TPageNavigator::ShowOffset(int64_t Offset) {
  MoveTo(Offset);
  int64_t found = 0;
  if (!PageFull() && FDocument.SearchBackPackPositionFromPos(found, FRowsCount, true, FDocument.FileSize()) &&
      found < Offset)
    MoveTo(found);
  const TNALPage& page = FDocument.Page();
  for (int32_t row = 0; row < page.Count; ++row)
    if (page.Packs[row].Offset == Offset) return row;
  return 0;
}

// The page moves when Up is pressed on row 0, when Down is pressed on the last row of a full page,
// on PageDown only when the page is full, and on PageUp, Home and End after any successful search.
// Answered rows are clamped to the page: with 20 rows and row 5 selected, PageUp answers 0 and
// PageDown answers min(25, 19) = 19.
int32_t TPageNavigator::KeyDown(TListKey Key, int32_t SelectedRow) {
  try {
    if (SelectedRow < 0) return -1;
    int64_t found = 0;
    // A move from the top of the page never searches below the file's start.
    const int64_t aboveFirst = std::max<int64_t>(FirstRowOffset() - 4, 0);
    switch (Key) {
      case TListKey::Up:
        if (SelectedRow == 0 && FDocument.SearchPreviousPackPositionFromPos(found, false, aboveFirst)) MoveTo(found);
        return std::max(SelectedRow - 1, 0);
      case TListKey::Down:
        if (SelectedRow >= LastRow() && PageFull() &&
            FDocument.SearchNextPackPositionFromPos(found, false, FirstRowOffset() + 4))
          MoveTo(found);
        // The outer max keeps the answer at 0 when the page is empty and LastRow is -1.
        return std::max(std::min(SelectedRow + 1, LastRow()), 0);
      case TListKey::PageUp:
        if (FDocument.SearchBackPackPositionFromPos(found, FRowsCount, false, aboveFirst)) MoveTo(found);
        return std::max(SelectedRow - FRowsCount, 0);
      case TListKey::PageDown:
        if (PageFull() && FDocument.SearchNextPackPositionFromPos(found, false, LastRowOffset() + 4)) MoveTo(found);
        return std::max(std::min(SelectedRow + FRowsCount, LastRow()), 0);
      case TListKey::Home:
        if (FDocument.SearchNextPackPositionFromPos(found, true, 0)) MoveTo(found);
        return 0;
      case TListKey::End:
        if (FDocument.SearchBackPackPositionFromPos(found, FRowsCount, true, FDocument.FileSize())) MoveTo(found);
        return std::max(LastRow(), 0);
    }
    return SelectedRow;
  } catch (...) {
    Log("Error in TForm1.ListView1KeyDown call...");
    return SelectedRow;
  }
}

void TPageNavigator::ScrollBarMoved(int32_t NewPosition) {
  try {
    // d is the bar's movement reversed: 1 is one step up, -1 one step down, 10 and -10 a page up
    // or down. Any other difference is handled as a drag to NewPosition.
    const int64_t d = int64_t{FScrollLastPosition} - NewPosition;
    if (d == 0 || !FDocument.IsOpen()) return;  // a click that moved nothing keeps the page
    // A failed search from a row refills the page from the search's start itself.
    int64_t found = 0;
    const int64_t aboveFirst = std::max<int64_t>(FirstRowOffset() - 4, 0);
    if (d == 1) {
      const bool hit = FDocument.SearchPreviousPackPositionFromPos(found, true, aboveFirst);
      MoveTo(hit ? found : aboveFirst);
    } else if (d == -1 || d == -10) {
      // A step down from a page that is not full would leave the file: stay.
      if (!PageFull()) return;
      // A one-step move searches from past the first row; a page step searches from past the last
      // row.
      const int64_t start = (d == -1 ? FirstRowOffset() : LastRowOffset()) + 4;
      const bool hit = FDocument.SearchNextPackPositionFromPos(found, true, start);
      MoveTo(hit ? found : start);
    } else if (d == 10) {
      const bool hit = FDocument.SearchBackPackPositionFromPos(found, FRowsCount, true, aboveFirst);
      MoveTo(hit ? found : aboveFirst);
    } else {
      // Set before the search so the bar stays where it was dropped when nothing is found; a hit
      // replaces it through MoveTo.
      FScrollLastPosition = NewPosition;
      // A drop at position 123 targets offset 12300. The next unit from there is tried first, then
      // the previous one.
      const int64_t target = int64_t{NewPosition} * 100;
      if (FDocument.SearchNextPackPositionFromPos(found, true, target) ||
          FDocument.SearchPreviousPackPositionFromPos(found, true, target))
        MoveTo(found);
    }
  } catch (...) {
    Log("Error in TForm1.MyScrollMouseDown call...");
  }
}

bool TPageNavigator::FindNextNAL(int32_t NALUnitType, int32_t SelectedRow, TPackDecoder& Decoder, TPrompt& Prompt) {
  if (!FDocument.IsOpen()) {
    Prompt.Show(TPromptKind::Information, "No file loaded.");
    return false;
  }
  try {
    const TNALPage& page = FDocument.Page();
    const int32_t row = SelectedRow >= 0 && SelectedRow < page.Count ? SelectedRow : 0;
    // The search begins at the end of the selected unit (offset plus length); on an empty page it
    // begins at 0.
    const int64_t start = row < page.Count ? page.Packs[row].Offset + page.Packs[row].Length : 0;
    TH264Map found;
    if (!Decoder.SearchNextNALFromPos(NALUnitType, found, true, start)) {
      Prompt.Show(TPromptKind::Information, "Not found");
      return false;
    }
    MoveTo(found.Offset);
    return true;
  } catch (...) {
    Log("Error in TForm1.FindNextNAL - " + std::to_string(NALUnitType) + " nal_unit_type.");
    return false;
  }
}

bool TPageNavigator::FindPrevNAL(int32_t NALUnitType, int32_t SelectedRow, TPackDecoder& Decoder, TPrompt& Prompt) {
  if (!FDocument.IsOpen()) {
    Prompt.Show(TPromptKind::Information, "No file loaded.");
    return false;
  }
  try {
    const TNALPage& page = FDocument.Page();
    const int32_t row = SelectedRow >= 0 && SelectedRow < page.Count ? SelectedRow : 0;
    const int64_t before = row < page.Count ? page.Packs[row].Offset : 0;
    TH264Map found;
    int64_t offset = -1;
    // A selected row at offset 0 has nothing before it, so no search runs. A hit at or after that
    // offset is also reported as not found.
    if (before <= 0 || !Decoder.SearchPrevNALFromPos(NALUnitType, offset, false, found, before) ||
        found.Offset >= before) {
      Prompt.Show(TPromptKind::Information, "Not found");
      return false;
    }
    MoveTo(found.Offset);
    return true;
  } catch (...) {
    Log("Error in TForm1.FindPrevNAL - " + std::to_string(NALUnitType) + " nal_unit_type.");
    return false;
  }
}

}  // namespace velarin
