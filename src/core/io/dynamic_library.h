// Run-time loading of one shared library and lookup of its exports (dlopen
// here, LoadLibrary on Windows), the process error mode that loading is
// wrapped in (critical-error boxes off on Windows, nothing to do elsewhere),
// and the names the plug-in libraries are found by.
#pragma once

#include <string>

namespace velarin {

class TDynamicLibrary {
 public:
  TDynamicLibrary() = default;
  ~TDynamicLibrary() { Release(); }
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

  // What Release does to the library.
  enum TRelease {
    kUnload,
    // Keeps it in memory for the rest of the process (and the same instance
    // at the next Load): for libraries whose dependencies allocate in their
    // initialisers, which an unload would leave unreachable.
    kKeepLoaded,
  };

  // Loads the library at Path with its own symbol scope, its symbols bound at
  // once (a library with unresolved symbols fails here, not in a later call);
  // false when it does not load.
  bool Load(const std::string& Path, TRelease OnRelease = kUnload);
  void Release();
  bool IsLoaded() const { return FHandle != nullptr; }
  // The path it was loaded from, empty while none is loaded.
  const std::string& Path() const { return FPath; }
  // The export of that name, or null.
  void* Symbol(const char* Name) const;

 private:
  void* FHandle = nullptr;
  std::string FPath;
};

// Sets the error mode that fails critical errors for its lifetime and puts
// the previous one back on every path out.
class TErrorModeScope {
 public:
  TErrorModeScope();
  ~TErrorModeScope();
  TErrorModeScope(const TErrorModeScope&) = delete;
  TErrorModeScope& operator=(const TErrorModeScope&) = delete;

 private:
  unsigned FPrevious = 0;
};

// The folder of the running program, where its plug-in libraries lie, ending
// in '/'; "./" when it cannot be found.
std::string ProgramFolder();

// Name in Folder, with the '/' between them that Folder may lack.
std::string InFolder(std::string Folder, const std::string& Name);

// The file name of library Base on this platform ("zeb_val_avc" -> "zeb_val_avc.so").
std::string LibraryFileName(const std::string& Base);

// Whether Path names an existing regular file.
bool RegularFileExists(const std::string& Path);

}  // namespace velarin
