#include "io/dynamic_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace velarin {

bool TDynamicLibrary::Load(const std::string& Path, TRelease OnRelease) {
  Release();
  // Each library keeps its exports to itself: all of them export the same names.
  FHandle = ::dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL | (OnRelease == kKeepLoaded ? RTLD_NODELETE : 0));
  if (FHandle != nullptr) FPath = Path;
  return FHandle != nullptr;
}

void TDynamicLibrary::Release() {
  if (FHandle != nullptr) ::dlclose(FHandle);
  FHandle = nullptr;
  FPath.clear();
}

void* TDynamicLibrary::Symbol(const char* Name) const { return FHandle ? ::dlsym(FHandle, Name) : nullptr; }

// There are no critical-error boxes to suppress outside Windows.
TErrorModeScope::TErrorModeScope() = default;
TErrorModeScope::~TErrorModeScope() { (void)FPrevious; }

bool RegularFileExists(const std::string& Path) {
  struct stat info {};
  return ::stat(Path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "./";
  const std::string program(path, static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? "./" : program.substr(0, slash + 1);
}

std::string InFolder(std::string Folder, const std::string& Name) {
  if (!Folder.empty() && Folder.back() != '/') Folder += '/';
  return Folder + Name;
}

std::string LibraryFileName(const std::string& Base) { return Base + ".so"; }

}  // namespace velarin
