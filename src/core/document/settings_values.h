// The viewer's persistent settings: window layout, column widths, options and
// the graph window's place. Read once at start-up and written once at close
// through a store (the platform's settings in the window, a map in tests). A
// stored value of the wrong kind - text where a number belongs, a number where
// a folder belongs, a number out of its range - is ignored and the setting
// keeps its value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velarin {

// A value as the store holds it: a number, or a text (some stores keep every
// value as text; a text of decimal digits then stands for a number).
struct TStoredValue {
  bool IsNumber = false;
  int64_t Number = 0;
  std::string Text;
};

// A stored 32-bit number: a number in 0..0xFFFFFFFF, or a text of decimal
// digits in that range.
std::optional<uint32_t> StoredDWord(const TStoredValue& Value);

class TSettingsStore {
 public:
  virtual ~TSettingsStore() = default;
  virtual std::optional<TStoredValue> Read(const std::string& Name) = 0;
  virtual void WriteNumber(const std::string& Name, uint32_t Value) = 0;
  virtual void WriteText(const std::string& Name, const std::string& Text) = 0;
};

struct TViewerSettings {
  int32_t FormTop = 77;
  int32_t FormLeft = 111;
  int32_t FormHeight = 500;
  int32_t FormWidth = 1268;
  int32_t OffsetColWidth = 125;
  int32_t LenColWidth = 70;
  int32_t StartCodeColWidth = 170;
  int32_t NALColWidth = 250;
  int32_t Panel2Width = 700;
  int32_t WindowState = 0;  // 0 normal, 1 minimised, 2 maximised
  std::string DemuxFolder;
  bool CheckForUpdates = true;
  uint32_t MaxSearchBackSize = 5242880;
  uint32_t LastUsedModules = 0xFFFFFFFF;
  bool VideoPreviewShowing = false;
  // The graph window's place; unset until it was stored or the window existed.
  std::optional<int32_t> FrameInspectorTop, FrameInspectorLeft, FrameInspectorHeight, FrameInspectorWidth;
  // The "Picture Timeline" window's place, likewise.
  std::optional<int32_t> PictureTimelineTop, PictureTimelineLeft, PictureTimelineHeight, PictureTimelineWidth;
  int32_t FrameInspectorShowing = 0;  // 0 hidden, 1 frame, 2 GOP, 3 bitrate, 4 CPB buffer, 5 QP graph
  uint32_t PreviewOverlays = 0;       // the overlays switched on over the preview (TOverlay bits)
};

void LoadViewerSettings(TSettingsStore& Store, TViewerSettings& Settings);
void SaveViewerSettings(TSettingsStore& Store, const TViewerSettings& Settings);

// The folder for extracted streams: TempFolder when empty, always ending in a separator.
std::string SaveFolderOf(const std::string& Folder, const std::string& TempFolder);

}  // namespace velarin
