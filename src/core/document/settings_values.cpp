/*
 * Loads and saves the viewer's settings through a TSettingsStore using one table. Each entry pairs
 * a stored name with a rule and a pointer to the TViewerSettings member it fills. Reading walks
 * the table in order, turns each stored value into a 32-bit number with StoredDWord and drops any
 * value the rule refuses, so that member keeps its earlier value. Writing walks kWriteOrder and
 * looks each name up in the table, so the read order and the write order are set independently.
 */
#include "document/settings_values.h"

#include <variant>

#include "graphs/graph_settings.h"
#include "log.h"

namespace velarin {
namespace {

using S = TViewerSettings;

// How a setting is stored and which values it takes.
enum class TRule { Position, Size, State, Number, Flag, Folder, GraphShowing };

// Field holds a member pointer of any of the member types in use, so one table covers them all;
// std::visit picks the conversion by the member's type.
struct TSettingEntry {
  const char* Name;
  TRule Rule;
  std::variant<int32_t S::*, uint32_t S::*, bool S::*, std::string S::*, std::optional<int32_t> S::*> Field;
};

// In the order they are read.
const TSettingEntry kSettings[] = {
    {"FormTop", TRule::Position, &S::FormTop},
    {"FormLeft", TRule::Position, &S::FormLeft},
    {"FormHeight", TRule::Size, &S::FormHeight},
    {"FormWidth", TRule::Size, &S::FormWidth},
    {"OffsetColWidth", TRule::Size, &S::OffsetColWidth},
    {"LenColWidth", TRule::Size, &S::LenColWidth},
    {"StartCodeColWidth", TRule::Size, &S::StartCodeColWidth},
    {"NALColWidth", TRule::Size, &S::NALColWidth},
    {"Panel2Width", TRule::Size, &S::Panel2Width},
    {"WindowState", TRule::State, &S::WindowState},
    {"DemuxFolder", TRule::Folder, &S::DemuxFolder},
    {"CheckForUpdates", TRule::Flag, &S::CheckForUpdates},
    {"MaxSearchBackSize", TRule::Number, &S::MaxSearchBackSize},
    {"LastUsedModules", TRule::Number, &S::LastUsedModules},
    {"VideoPreviewShowing", TRule::Flag, &S::VideoPreviewShowing},
    {"FrameInspectorTop", TRule::Position, &S::FrameInspectorTop},
    {"FrameInspectorLeft", TRule::Position, &S::FrameInspectorLeft},
    {"FrameInspectorHeight", TRule::Size, &S::FrameInspectorHeight},
    {"FrameInspectorWidth", TRule::Size, &S::FrameInspectorWidth},
    {"PictureTimelineTop", TRule::Position, &S::PictureTimelineTop},
    {"PictureTimelineLeft", TRule::Position, &S::PictureTimelineLeft},
    {"PictureTimelineHeight", TRule::Size, &S::PictureTimelineHeight},
    {"PictureTimelineWidth", TRule::Size, &S::PictureTimelineWidth},
    {"FrameInspectorShowing", TRule::GraphShowing, &S::FrameInspectorShowing},
    {"PreviewOverlays", TRule::Number, &S::PreviewOverlays},
};

// The order they are written in: the graph window's width before its height,
// the picture timeline window's place after the graph window's, and whether
// the graph window shows, then the overlays over the preview.
const char* const kWriteOrder[] = {
    "FormTop",
    "FormLeft",
    "FormHeight",
    "FormWidth",
    "OffsetColWidth",
    "LenColWidth",
    "StartCodeColWidth",
    "NALColWidth",
    "Panel2Width",
    "WindowState",
    "DemuxFolder",
    "CheckForUpdates",
    "MaxSearchBackSize",
    "LastUsedModules",
    "VideoPreviewShowing",
    "FrameInspectorTop",
    "FrameInspectorLeft",
    "FrameInspectorWidth",
    "FrameInspectorHeight",
    "PictureTimelineTop",
    "PictureTimelineLeft",
    "PictureTimelineWidth",
    "PictureTimelineHeight",
    "FrameInspectorShowing",
    "PreviewOverlays",
};

// Whether a stored number is a value of the rule; positions are signed
// (windows may sit left of or above the main screen).
bool Accepts(TRule Rule, int32_t Value) {
  // Sizes must be positive, window states must be 0 to 2, and graph choices must be 0 to
  // kGraphKinds; positions, numbers and flags accept any value.
  switch (Rule) {
    case TRule::Size:
      return Value > 0;
    case TRule::State:
      return Value >= 0 && Value <= 2;
    case TRule::GraphShowing:
      return Value >= 0 && Value <= kGraphKinds;
    default:
      return true;
  }
}

// A missing name leaves the member untouched. Folders take only text values. Every other rule goes
// through StoredDWord and then a signed view, so a stored 0xFFFFFFFF reads as -1: kept for a
// position, refused as a size.
void ReadOne(TSettingsStore& Store, const TSettingEntry& Entry, S& Settings) {
  const std::optional<TStoredValue> stored = Store.Read(Entry.Name);
  if (!stored) return;
  if (Entry.Rule == TRule::Folder) {
    if (!stored->IsNumber) Settings.*std::get<std::string S::*>(Entry.Field) = stored->Text;
    return;
  }
  const std::optional<uint32_t> dword = StoredDWord(*stored);
  if (!dword) return;
  const auto value = static_cast<int32_t>(*dword);
  if (!Accepts(Entry.Rule, value)) return;
  std::visit(
      [&](auto field) {
        using T = std::remove_reference_t<decltype(Settings.*field)>;
        // An optional member becomes set to the value, an unsigned member takes the raw number,
        // and a flag is true for any nonzero value.
        if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, std::optional<int32_t>>)
          Settings.*field = value;
        else if constexpr (std::is_same_v<T, uint32_t>)
          Settings.*field = *dword;
        else if constexpr (std::is_same_v<T, bool>)
          Settings.*field = *dword != 0;
      },
      Entry.Field);
}

// Signed members are written as their 32-bit pattern, so a position of -8 is stored as 0xFFFFFFF8
// and reads back as -8. An unset optional writes nothing, and flags are stored as 1 or 0.
void WriteOne(TSettingsStore& Store, const TSettingEntry& Entry, const S& Settings) {
  std::visit(
      [&](auto field) {
        const auto& value = Settings.*field;
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string>)
          Store.WriteText(Entry.Name, value);
        else if constexpr (std::is_same_v<T, std::optional<int32_t>>) {
          if (value) Store.WriteNumber(Entry.Name, static_cast<uint32_t>(*value));
        } else if constexpr (std::is_same_v<T, bool>)
          Store.WriteNumber(Entry.Name, value ? 1 : 0);
        else
          Store.WriteNumber(Entry.Name, static_cast<uint32_t>(value));
      },
      Entry.Field);
}

}  // namespace

// A numeric value must lie in 0..0xFFFFFFFF. A text value must be 1 to 10 decimal digits with no
// sign or spaces; ten digits cannot overflow int64, so "4294967296" reaches the range check and is
// refused.
std::optional<uint32_t> StoredDWord(const TStoredValue& Value) {
  int64_t number = 0;
  if (Value.IsNumber) {
    number = Value.Number;
  } else {
    if (Value.Text.empty() || Value.Text.size() > 10) return std::nullopt;
    for (const char c : Value.Text) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
  }
  if (number < 0 || number > 0xFFFFFFFFLL) return std::nullopt;
  return static_cast<uint32_t>(number);
}

void LoadViewerSettings(TSettingsStore& Store, TViewerSettings& Settings) {
  // Failures of single entries are swallowed inside the loop; only an exception that escapes the
  // loop is logged.
  try {
    for (const TSettingEntry& entry : kSettings) {
      try {
        ReadOne(Store, entry, Settings);
      } catch (...) {
        // One unreadable value never stops the others.
      }
    }
  } catch (...) {
    Log("Error in TForm1.LoadRegistrySettings call...");
  }
}

void SaveViewerSettings(TSettingsStore& Store, const TViewerSettings& Settings) {
  try {
    // For each name in write order the table is searched by name. A name missing from kSettings
    // writes nothing, and an exception stops the remaining writes.
    for (const char* name : kWriteOrder)
      for (const TSettingEntry& entry : kSettings)
        if (std::string_view(entry.Name) == name) WriteOne(Store, entry, Settings);
  } catch (...) {
    Log("Error in TForm1.SaveRegistrySettings call...");
  }
}

// An empty Folder falls back to TempFolder, and a '/' is added when missing: "/tmp" gives "/tmp/",
// and two empty folders give "/".
std::string SaveFolderOf(const std::string& Folder, const std::string& TempFolder) {
  std::string folder = Folder.empty() ? TempFolder : Folder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace velarin
