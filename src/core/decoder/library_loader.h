// Run-time loading of a shared library and lookup of its exports by name,
// over dlopen/dlsym (LoadLibrary/GetProcAddress on Windows).
#pragma once

#include <string>

namespace velarin {

class TLibraryLoader {
 public:
  // The library file name: Base plus the platform's suffix ("zeb_val_avc" -> "zeb_val_avc.so").
  static std::string FileName(const std::string& Base);
  // The platform's folder separator, which ends every library folder.
  static char Separator();

  // A handle, or null when the file cannot be loaded.
  static void* Open(const std::string& Path);
  // The export Name of Handle, or null when it has none.
  static void* Symbol(void* Handle, const char* Name);
  // Releases Handle; a null handle is ignored.
  static void Close(void* Handle);
};

}  // namespace velarin
