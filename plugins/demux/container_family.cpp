/*
 * Looks a family up by name in a fixed table and tells whether a format name, with or without
 * ProRes video, falls in it; the two QuickTime entries split that format by ProRes.
 */
#include "container_family.h"

#include <cstring>

namespace zeb_demux {
namespace {

// libavformat names its QuickTime demuxer with this whole comma-joined string, so it is one entry,
// not six.
const char* const kQuickTime = "mov,mp4,m4a,3gp,3g2,mj2";

const TContainerFamily kFamilies[] = {
    {"mp4", {kQuickTime}, TProResRule::Refused},
    {"prores", {kQuickTime}, TProResRule::Required},
    {"mxf", {"mxf"}, TProResRule::Any},
    {"wav", {"wav", "w64"}, TProResRule::Any},
    {"avi", {"avi"}, TProResRule::Any},
    {"asf", {"asf", "asf_o"}, TProResRule::Any},
    {"mp2", {"mpegts", "mpeg"}, TProResRule::Any},
    {"mkv", {"matroska,webm"}, TProResRule::Any},
};

}  // namespace

const TContainerFamily* FindContainerFamily(const std::string& Name) {
  for (const TContainerFamily& family : kFamilies)
    if (Name == family.Name) return &family;
  return nullptr;
}

bool FamilyAccepts(const TContainerFamily& Family, const char* FormatName, bool HasProRes) {
  if (FormatName == nullptr) return false;
  bool known = false;
  // Whole strings are compared: "mp4" alone never matches kQuickTime.
  for (const char* name : Family.FormatNames) known = known || std::strcmp(name, FormatName) == 0;
  if (!known) return false;
  switch (Family.ProRes) {
    case TProResRule::Required:
      return HasProRes;
    case TProResRule::Refused:
      return !HasProRes;
    case TProResRule::Any:
      break;
  }
  return true;
}

}  // namespace zeb_demux
