/*
 * Builds the recent-files list: File moves to the front, any older copy of it is dropped, and the
 * list is trimmed to kMaxRecentFiles.
 */
#include "document/recent_files.h"

#include <algorithm>

namespace velarin {

std::vector<std::string> WithRecentFile(std::vector<std::string> List, const std::string& File) {
  if (File.empty()) return List;
  List.erase(std::remove(List.begin(), List.end(), File), List.end());
  List.insert(List.begin(), File);
  if (List.size() > kMaxRecentFiles) List.resize(kMaxRecentFiles);
  return List;
}

}  // namespace velarin
