#include "validation/check_groups.h"

#include <algorithm>
#include <cctype>

#include "document/settings_values.h"
#include "trimmed.h"
#include "validation/utf16_text.h"
#include "validation/validation_session.h"

namespace velarin {
namespace {

// One bit of the mask per group.
constexpr int kMaxGroups = 32;

// Releases the interface reference a query handed out.
struct TGroupsReference {
  ICalvexCheckGroups* Groups = nullptr;
  explicit TGroupsReference(ICalvexControl* Control) {
    void* object = nullptr;
    if (Control != nullptr && Control->QueryInterface(IID_ICalvexCheckGroups, &object) == S_OK_RESULT)
      Groups = static_cast<ICalvexCheckGroups*>(object);
  }
  ~TGroupsReference() {
    if (Groups != nullptr) Groups->Release();
  }
  TGroupsReference(const TGroupsReference&) = delete;
  TGroupsReference& operator=(const TGroupsReference&) = delete;
};

}  // namespace

std::optional<TCheckGroups> GetCheckGroups(ICalvexControl* Control) {
  const TGroupsReference reference(Control);
  if (reference.Groups == nullptr) return std::nullopt;
  TCheckGroups groups;
  if (reference.Groups->GetCheckGroups(&groups.Mask) != S_OK_RESULT) return std::nullopt;
  for (int32_t index = 0; index < kMaxGroups; ++index) {
    const char16_t* name = nullptr;
    if (reference.Groups->GetCheckGroupName(index, &name) != S_OK_RESULT || name == nullptr) break;
    groups.Names.push_back(FromUtf16(name));
  }
  return groups;
}

bool SetCheckGroups(ICalvexControl* Control, uint32_t Mask) {
  const TGroupsReference reference(Control);
  return reference.Groups != nullptr && reference.Groups->SetCheckGroups(Mask) == S_OK_RESULT;
}

std::string CheckGroupsSettingName(const std::string& ModuleName) {
  std::string name;
  for (const char c : ModuleName)
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name + "CheckGroups";
}

namespace {

// A bit for each group the module names.
uint32_t NamedGroups(const TCheckGroups& Groups) {
  return Groups.Names.size() >= kMaxGroups ? ~0u : (1u << Groups.Names.size()) - 1;
}

}  // namespace

void LoadCheckGroupsSettings(TSettingsStore& Store, TValidationSession& Session) {
  for (TValidationSession::TModuleEntry& entry : Session.Modules()) {
    ICalvexControl* control = entry.Module->Control();
    const std::optional<TCheckGroups> groups = GetCheckGroups(control);
    if (!groups) continue;
    const std::string name = CheckGroupsSettingName(entry.Module->Name());
    const std::optional<TStoredValue> stored = Store.Read(name);
    if (!stored) continue;
    const std::optional<uint32_t> mask = StoredDWord(*stored);
    if (!mask) continue;
    // Groups the module gained since the mask was saved keep the module's own setting.
    uint32_t known = NamedGroups(*groups);
    if (const std::optional<TStoredValue> named = Store.Read(name + "Known"))
      if (const std::optional<uint32_t> bits = StoredDWord(*named)) known &= *bits;
    SetCheckGroups(control, (*mask & known) | (groups->Mask & ~known));
  }
}

bool SaveCheckGroupsSetting(TSettingsStore& Store, const std::string& ModuleName, ICalvexControl* Control) {
  const std::optional<TCheckGroups> groups = GetCheckGroups(Control);
  if (!groups) return false;
  const std::string name = CheckGroupsSettingName(ModuleName);
  Store.WriteNumber(name, groups->Mask);
  Store.WriteNumber(name + "Known", NamedGroups(*groups));
  return true;
}

uint32_t CheckGroupsMask(const std::vector<std::string>& Wanted, const std::vector<std::string>& Names,
                         std::vector<std::string>& Unknown) {
  uint32_t mask = 0;
  for (const std::string& wanted : Wanted) {
    const std::string folded = TrimmedLower(wanted);
    bool known = false;
    for (size_t index = 0; index < Names.size() && index < kMaxGroups; ++index)
      if (TrimmedLower(Names[index]) == folded) {
        mask |= 1u << index;
        known = true;
      }
    if (!known) Unknown.push_back(wanted);
  }
  return mask;
}

std::vector<std::string> SplitGroupList(const std::string& List) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= List.size()) {
    const size_t comma = std::min(List.find(',', start), List.size());
    const std::string item(Trimmed(List.substr(start, comma - start)));
    if (!item.empty()) items.push_back(item);
    start = comma + 1;
  }
  return items;
}

}  // namespace velarin
