// Check groups of a validation module: read and set through the module's
// interface, kept in the settings under the module's name, and chosen by name
// on the command line.
#include "validation/check_groups.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>

#include "document/settings_values.h"
#include "fixtures.h"
#include "validation/validation_session.h"

namespace velarin {
namespace {

const std::string kFolder = std::string(VELARIN_FAKE_MODULES) + "halvern/";

class TMapStore : public TSettingsStore {
 public:
  std::optional<TStoredValue> Read(const std::string& Name) override {
    const auto it = Values.find(Name);
    return it == Values.end() ? std::nullopt : std::optional<TStoredValue>(it->second);
  }
  void WriteNumber(const std::string& Name, uint32_t Value) override { Values[Name] = {true, Value, ""}; }
  void WriteText(const std::string& Name, const std::string& Text) override { Values[Name] = {false, 0, Text}; }
  std::map<std::string, TStoredValue> Values;
};

TEST(CheckGroups, NamesSplitAndMapToBits) {
  const std::vector<std::string> names = {"nal", "sps", "sei", "hrd"};
  struct TCase {
    const char* List;
    uint32_t Mask;
    std::vector<std::string> Unknown;
  };
  const TCase cases[] = {
      {"sei", 0x4, {}}, {"NAL, hrd", 0x9, {}},  {" sps ,,sps", 0x2, {}}, {"sei,gops", 0x4, {"gops"}},
      {"", 0, {}},      {"x,y", 0, {"x", "y"}},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> unknown;
    EXPECT_EQ(CheckGroupsMask(SplitGroupList(c.List), names, unknown), c.Mask) << c.List;
    EXPECT_EQ(unknown, c.Unknown) << c.List;
  }
  EXPECT_EQ(SplitGroupList(" a, B ,,c "), (std::vector<std::string>{"a", "B", "c"}));
  EXPECT_EQ(CheckGroupsSettingName("Halvern"), "HalvernCheckGroups");
  EXPECT_EQ(CheckGroupsSettingName("AVC / H.264"), "AVCH264CheckGroups");
}

TEST(CheckGroups, ReadSetAndKeptInTheSettingsPerModule) {
  void* handle = ::dlopen((kFolder + "Halvern.zebl").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  reinterpret_cast<void (*)(int, const char*, double, int, int32_t)>(::dlsym(handle, "FakeCalvexConfigure"))(
      0, "Halvern", 100, 1, 0x200);
  const auto configureGroups = reinterpret_cast<void (*)(int, uint32_t)>(::dlsym(handle, "FakeCalvexConfigureGroups"));
  configureGroups(1, 0x5);
  const std::string stream = test::WriteFixture("check-groups.264", {0, 0, 0, 1, 0x09, 0xF0});
  {
    TValidationSession session(kFolder, 0x200, stream, -1);
    session.LoadValidationModules();
    ASSERT_EQ(session.Modules().size(), 1u);
    ICalvexControl* control = session.Modules()[0].Module->Control();
    std::optional<TCheckGroups> groups = GetCheckGroups(control);
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->Mask, 0xFu);
    EXPECT_EQ(groups->Names, (std::vector<std::string>{"nal", "sps", "sei", "hrd"}));

    TMapStore store;
    LoadCheckGroupsSettings(store, session);
    EXPECT_EQ(GetCheckGroups(control)->Mask, 0xFu) << "nothing stored: the module keeps its own";
    for (const auto& [stored, kept] : std::vector<std::pair<TStoredValue, uint32_t>>{
             {{true, 0x2, ""}, 0x2}, {{false, 0, "12"}, 0xC}, {{false, 0, "x"}, 0xC}, {{true, -1, ""}, 0xC}}) {
      store.Values["HalvernCheckGroups"] = stored;
      LoadCheckGroupsSettings(store, session);
      EXPECT_EQ(GetCheckGroups(control)->Mask, kept) << stored.Number << " " << stored.Text;
    }
    ASSERT_TRUE(SetCheckGroups(control, 0x9));
    EXPECT_TRUE(SaveCheckGroupsSetting(store, "Halvern", control));
    EXPECT_EQ(store.Values["HalvernCheckGroups"].Number, 0x9);
    EXPECT_EQ(store.Values["HalvernCheckGroupsKnown"].Number, 0xF);
  }
  // A mask saved when the module named two groups: the two it gained since
  // keep the module's own setting (sei on, hrd off).
  configureGroups(1, 0x5);
  {
    TValidationSession session(kFolder, 0x200, stream, -1);
    session.LoadValidationModules();
    ASSERT_EQ(session.Modules().size(), 1u);
    ICalvexControl* control = session.Modules()[0].Module->Control();
    ASSERT_TRUE(SetCheckGroups(control, 0x4));
    TMapStore store;
    store.Values["HalvernCheckGroups"] = {true, 0x2, ""};
    store.Values["HalvernCheckGroupsKnown"] = {true, 0x3, ""};
    LoadCheckGroupsSettings(store, session);
    EXPECT_EQ(GetCheckGroups(control)->Mask, 0x6u);
  }
  // A module without check groups has nothing to keep.
  configureGroups(0, 0);
  {
    TValidationSession session(kFolder, 0x200, stream, -1);
    session.LoadValidationModules();
    ASSERT_EQ(session.Modules().size(), 1u);
    TMapStore store;
    EXPECT_FALSE(GetCheckGroups(session.Modules()[0].Module->Control()));
    EXPECT_FALSE(SetCheckGroups(session.Modules()[0].Module->Control(), 1));
    EXPECT_FALSE(SaveCheckGroupsSetting(store, "Halvern", session.Modules()[0].Module->Control()));
    EXPECT_TRUE(store.Values.empty());
  }
  configureGroups(1, 0x5);
  ::dlclose(handle);
}

}  // namespace
}  // namespace velarin
