#include "decoder/library_loader.h"

#include <dlfcn.h>

namespace velarin {

std::string TLibraryLoader::FileName(const std::string& Base) { return Base + ".so"; }

char TLibraryLoader::Separator() { return '/'; }

void* TLibraryLoader::Open(const std::string& Path) {
  // Bound at once, so a library with unresolved symbols fails here and not in
  // a later call. Kept in memory after the last close: the decoder's
  // dependencies allocate in their initialisers, and a library unloaded with
  // those allocations would leave them unreachable (and be initialised anew
  // at the next open).
  return ::dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

void* TLibraryLoader::Symbol(void* Handle, const char* Name) {
  return Handle == nullptr ? nullptr : ::dlsym(Handle, Name);
}

void TLibraryLoader::Close(void* Handle) {
  if (Handle != nullptr) ::dlclose(Handle);
}

}  // namespace velarin
