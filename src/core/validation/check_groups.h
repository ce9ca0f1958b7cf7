// The check groups of a validation module (the optional check-groups
// interface): which groups it has and which are on, kept with the settings
// from one run of the program to the next, and narrowed by name on the
// command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "validation/calvex_interfaces.h"

namespace velarin {

class TSettingsStore;
class TValidationSession;

struct TCheckGroups {
  uint32_t Mask = 0;               // bit i: group i is on
  std::vector<std::string> Names;  // the short name of group i
};

// The module's groups, or nothing when it does not have the interface.
std::optional<TCheckGroups> GetCheckGroups(ICalvexControl* Control);
// False when the module has no groups or refuses the mask.
bool SetCheckGroups(ICalvexControl* Control, uint32_t Mask);

// The setting that keeps a module's groups: its name (letters and digits
// only) followed by "CheckGroups", e.g. "HalvernCheckGroups".
std::string CheckGroupsSettingName(const std::string& ModuleName);
// Gives each loaded module with groups the mask stored for it, if any. The
// groups it names beyond those it named when the mask was stored (the
// setting's name + "Known" holds their bits; without it, all it names now)
// keep the module's own setting.
void LoadCheckGroupsSettings(TSettingsStore& Store, TValidationSession& Session);
// Stores the current mask of one module (after its settings dialog), and the
// groups it names; false when it has no groups.
bool SaveCheckGroupsSetting(TSettingsStore& Store, const std::string& ModuleName, ICalvexControl* Control);

// The mask of the groups among Names that Wanted names (trimmed, any case);
// each wanted name no group has goes to Unknown.
uint32_t CheckGroupsMask(const std::vector<std::string>& Wanted, const std::vector<std::string>& Names,
                         std::vector<std::string>& Unknown);
// "nal, sei" as {"nal", "sei"}; empty items are dropped.
std::vector<std::string> SplitGroupList(const std::string& List);

}  // namespace velarin
