// Run-time loading of one shared library and lookup of its exports (dlopen
// here, LoadLibrary on Windows), plus the process error mode that loading is
// wrapped in (critical-error boxes off on Windows, nothing to do elsewhere).
#pragma once

#include <string>

namespace velarin {

class TDynamicLibrary {
 public:
  TDynamicLibrary() = default;
  ~TDynamicLibrary() { Release(); }
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

  // Loads the library at Path with its own symbol scope; false when it does not load.
  bool Load(const std::string& Path);
  void Release();
  bool IsLoaded() const { return FHandle != nullptr; }
  // The export of that name, or null.
  void* Symbol(const char* Name) const;

 private:
  void* FHandle = nullptr;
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

// The folder of the running program, ending in '/'; "" when it cannot be found.
std::string ProgramFolder();

// Whether Path names an existing regular file.
bool RegularFileExists(const std::string& Path);

}  // namespace velarin
