#include "document/settings_values.h"

#include <gtest/gtest.h>

#include <map>

namespace velarin {
namespace {

// A store that keeps values as they were given, in write order.
class TMapStore : public TSettingsStore {
 public:
  std::optional<TStoredValue> Read(const std::string& Name) override {
    const auto at = Values.find(Name);
    if (at == Values.end()) return std::nullopt;
    return at->second;
  }
  void WriteNumber(const std::string& Name, uint32_t Value) override {
    Values[Name] = TStoredValue{true, Value, ""};
    Order.push_back(Name);
  }
  void WriteText(const std::string& Name, const std::string& Text) override {
    Values[Name] = TStoredValue{false, 0, Text};
    Order.push_back(Name);
  }
  void Number(const std::string& Name, int64_t Value) { Values[Name] = TStoredValue{true, Value, ""}; }
  void Text(const std::string& Name, const std::string& Value) { Values[Name] = TStoredValue{false, 0, Value}; }

  std::map<std::string, TStoredValue> Values;
  std::vector<std::string> Order;
};

TEST(SettingsValues, FirstRunKeepsTheDefaultsAndWritesEveryValueInOrder) {
  TMapStore store;
  TViewerSettings settings;
  LoadViewerSettings(store, settings);
  EXPECT_EQ(settings.FormTop, 77);
  EXPECT_EQ(settings.FormLeft, 111);
  EXPECT_EQ(settings.NALColWidth, 250);
  EXPECT_TRUE(settings.CheckForUpdates);
  EXPECT_EQ(settings.MaxSearchBackSize, 5242880u);
  EXPECT_EQ(settings.LastUsedModules, 0xFFFFFFFFu);
  SaveViewerSettings(store, settings);
  const std::vector<std::string> order = {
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
      "FrameInspectorShowing",
      "PreviewOverlays"};  // the graph window's place is written once it is known
  EXPECT_EQ(store.Order, order);
  EXPECT_EQ(store.Values["LastUsedModules"].Number, 0xFFFFFFFF);
  EXPECT_EQ(store.Values["CheckForUpdates"].Number, 1);
}

TEST(SettingsValues, RoundTripKeepsEveryValue) {
  TViewerSettings written;
  written.FormTop = -20;  // a window above the main screen
  written.FormLeft = 5;
  written.FormHeight = 600;
  written.FormWidth = 900;
  written.OffsetColWidth = 140;
  written.Panel2Width = 650;
  written.WindowState = 2;
  written.DemuxFolder = "/data/out/";
  written.CheckForUpdates = false;
  written.MaxSearchBackSize = 1234;
  written.LastUsedModules = 5;
  written.VideoPreviewShowing = true;
  written.FrameInspectorTop = 10;
  written.FrameInspectorLeft = 20;
  written.FrameInspectorHeight = 300;
  written.FrameInspectorWidth = 400;
  written.FrameInspectorShowing = 2;
  written.PictureTimelineTop = 30;
  written.PictureTimelineLeft = -40;  // on a screen left of the main one
  written.PictureTimelineHeight = 500;
  written.PictureTimelineWidth = 1000;
  written.PreviewOverlays = 34;
  TMapStore store;
  SaveViewerSettings(store, written);
  EXPECT_EQ(store.Order[16], "FrameInspectorLeft");
  EXPECT_EQ(store.Order[17], "FrameInspectorWidth");
  EXPECT_EQ(store.Order[19], "PictureTimelineTop");
  EXPECT_EQ(store.Order[22], "PictureTimelineHeight");
  EXPECT_EQ(store.Order[store.Order.size() - 2], "FrameInspectorShowing");
  EXPECT_EQ(store.Order.back(), "PreviewOverlays");
  TViewerSettings read;
  LoadViewerSettings(store, read);
  EXPECT_EQ(read.FormTop, -20);
  EXPECT_EQ(read.FormHeight, 600);
  EXPECT_EQ(read.OffsetColWidth, 140);
  EXPECT_EQ(read.Panel2Width, 650);
  EXPECT_EQ(read.WindowState, 2);
  EXPECT_EQ(read.DemuxFolder, "/data/out/");
  EXPECT_FALSE(read.CheckForUpdates);
  EXPECT_EQ(read.MaxSearchBackSize, 1234u);
  EXPECT_EQ(read.LastUsedModules, 5u);
  EXPECT_TRUE(read.VideoPreviewShowing);
  EXPECT_EQ(read.FrameInspectorWidth, 400);
  EXPECT_EQ(read.FrameInspectorShowing, 2);
  EXPECT_EQ(read.PictureTimelineTop, 30);
  EXPECT_EQ(read.PictureTimelineLeft, -40);
  EXPECT_EQ(read.PictureTimelineHeight, 500);
  EXPECT_EQ(read.PictureTimelineWidth, 1000);
  EXPECT_EQ(read.PreviewOverlays, 34u);
}

TEST(SettingsValues, ValuesOfTheWrongKindAreIgnored) {
  TMapStore store;
  store.Text("FormTop", "abc");   // text where a number belongs
  store.Text("FormLeft", "300");  // a store that keeps numbers as text
  store.Text("FormHeight", "12x");
  store.Number("FormWidth", -5);  // no window is negative in size
  store.Number("OffsetColWidth", 0);
  store.Number("LenColWidth", int64_t{1} << 33);  // beyond 32 bits
  store.Number("WindowState", 7);
  store.Number("DemuxFolder", 12);  // a number where a folder belongs
  store.Text("CheckForUpdates", "true");
  store.Text("MaxSearchBackSize", "");
  store.Number("FrameInspectorShowing", 6);  // 1 to 5 name a graph
  store.Text("LastUsedModules", "4294967295");
  TViewerSettings settings;
  settings.DemuxFolder = "/kept/";
  LoadViewerSettings(store, settings);
  const TViewerSettings defaults;
  EXPECT_EQ(settings.FormTop, defaults.FormTop);
  EXPECT_EQ(settings.FormLeft, 300);
  EXPECT_EQ(settings.FormHeight, defaults.FormHeight);
  EXPECT_EQ(settings.FormWidth, defaults.FormWidth);
  EXPECT_EQ(settings.OffsetColWidth, defaults.OffsetColWidth);
  EXPECT_EQ(settings.LenColWidth, defaults.LenColWidth);
  EXPECT_EQ(settings.WindowState, 0);
  EXPECT_EQ(settings.DemuxFolder, "/kept/");
  EXPECT_TRUE(settings.CheckForUpdates);
  EXPECT_EQ(settings.MaxSearchBackSize, defaults.MaxSearchBackSize);
  EXPECT_EQ(settings.FrameInspectorShowing, 0);
  EXPECT_EQ(settings.LastUsedModules, 0xFFFFFFFFu);
}

TEST(SettingsValues, SaveFolderEndsInASeparator) {
  EXPECT_EQ(SaveFolderOf("", "/tmp"), "/tmp/");
  EXPECT_EQ(SaveFolderOf("/data/out", "/tmp"), "/data/out/");
  EXPECT_EQ(SaveFolderOf("/data/out/", "/tmp"), "/data/out/");
}

}  // namespace
}  // namespace velarin
