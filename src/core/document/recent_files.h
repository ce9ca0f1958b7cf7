// The "Recent Files" list of the File menu: newest first, each file once, at
// most kMaxRecentFiles entries; kept with the other settings.
#pragma once

#include <string>
#include <vector>

namespace velarin {

constexpr size_t kMaxRecentFiles = 8;

// List with File put first (moved there when it was already listed).
std::vector<std::string> WithRecentFile(std::vector<std::string> List, const std::string& File);

}  // namespace velarin
