// The container families of our demultiplexer libraries: which libavformat
// input formats each one accepts. QuickTime files with ProRes video belong to
// the ProRes library; the MP4 library takes the rest of the QuickTime family,
// so that each file has exactly one owner however the libraries are ordered.
#pragma once

#include <string>
#include <vector>

namespace zeb_demux {

enum class TProResRule { Any, Required, Refused };

struct TContainerFamily {
  const char* Name;                      // "mp4", "prores", "mxf", "wav", "avi", "asf", "mp2", "mkv"
  std::vector<const char*> FormatNames;  // libavformat input format names
  TProResRule ProRes;
};

// The family of that name, or null.
const TContainerFamily* FindContainerFamily(const std::string& Name);

// Whether a file libavformat read as FormatName, with or without ProRes
// video, belongs to Family.
bool FamilyAccepts(const TContainerFamily& Family, const char* FormatName, bool HasProRes);

}  // namespace zeb_demux
