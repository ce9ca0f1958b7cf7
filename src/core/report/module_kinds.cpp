#include "report/module_kinds.h"

#include <algorithm>
#include <cctype>

#include "trimmed.h"

namespace velarin {
namespace {

struct TModuleKind {
  uint32_t Flag;
  const char* Name;
  const char* FileName;
};

// The kinds of the flag set; only the AVC/H.264 kind has a module here.
constexpr TModuleKind kModuleKinds[] = {
    {0x0, "Calvex", ""},           {0x1, "MPEG-2 Video", ""},  {0x2, "MPEG-2 Audio", ""},
    {0x4, "AC-3 Audio", ""},       {0x8, "MPEG-2 System", ""}, {0x10, "MPEG-4 Video", ""},
    {0x20, "AAC Audio", ""},       {0x100, "VC-1 Video", ""},  {0x200, "Halvern", "Halvern.zebl"},
    {0x400, "PCM Audio", ""},      {0x800, "DV Video", ""},    {0x1000, "MXF System", ""},
    {0x2000, "MP4 System", ""},    {0x4000, "JPEG 2000", ""},  {0x10000, "HEVC Video", ""},
    {0x40000, "ProRes Video", ""}, {0x80000, "DTS Audio", ""}, {0x400000, "Dolby E Audio", ""},
    {0x40000000, "Subtitles", ""},
};

const TModuleKind* FindKind(uint32_t Flag) {
  for (const TModuleKind& kind : kModuleKinds)
    if (kind.Flag == Flag) return &kind;
  return nullptr;
}

}  // namespace

const char* ModuleKindName(uint32_t Flag) {
  const TModuleKind* kind = FindKind(Flag);
  return kind != nullptr ? kind->Name : "Unknown";
}

const char* ModuleKindFileName(uint32_t Flag) {
  const TModuleKind* kind = FindKind(Flag);
  return kind != nullptr ? kind->FileName : "";
}

uint32_t ModuleKindFromName(const std::string& Name) {
  const std::string wanted = TrimmedLower(Name);
  if (wanted == TrimmedLower(ModuleKindName(0))) return 0;
  for (uint32_t flag = 1; flag != 0 && flag <= 0x40000000u; flag <<= 1)
    if (FindKind(flag) != nullptr && wanted == TrimmedLower(ModuleKindName(flag))) return flag;
  return 0;
}

const char* ReportTypeName(int32_t ReportType) {
  static constexpr const char* kNames[] = {"None", "Info", "Warning", "Error"};
  return ReportType >= 0 && ReportType < 4 ? kNames[ReportType] : "Unknown";
}

std::string StreamText(int32_t StreamID) { return StreamID < 0 ? std::string() : std::to_string(StreamID); }

}  // namespace velarin
