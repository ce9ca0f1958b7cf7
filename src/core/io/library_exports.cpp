#include "io/library_exports.h"

#include "log.h"

namespace velarin {
namespace {

std::string FileNameOf(const std::string& Path) {
  const size_t slash = Path.find_last_of('/');
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

}  // namespace

bool BindLibraryExports(const TDynamicLibrary& Library, std::span<const TLibraryExport> Exports,
                        const std::string& Where) {
  for (const TLibraryExport& row : Exports) {
    *row.Slot = Library.Symbol(row.Name);
    if (*row.Slot == nullptr && row.Required) {
      Log("Error in " + Where + " - " + FileNameOf(Library.Path()) + " lacks the export " + row.Name + ".");
      ClearLibraryExports(Exports);
      return false;
    }
  }
  return true;
}

void ClearLibraryExports(std::span<const TLibraryExport> Exports) {
  for (const TLibraryExport& row : Exports) *row.Slot = nullptr;
}

int32_t BoundLibraryExports(std::span<const TLibraryExport> Exports) {
  int32_t count = 0;
  for (const TLibraryExport& row : Exports) count += *row.Slot != nullptr ? 1 : 0;
  return count;
}

}  // namespace velarin
