// One loaded validation module: its library, its control object and the
// optional reset interface, with the report sink of the host handed to it.
#pragma once

#include <string>

#include "io/dynamic_library.h"
#include "validation/calvex_interfaces.h"

namespace velarin {

class TValidationModule {
 public:
  explicit TValidationModule(ICalvexReport* Report);
  ~TValidationModule();
  TValidationModule(const TValidationModule&) = delete;
  TValidationModule& operator=(const TValidationModule&) = delete;

  // Loads the module file and binds its interfaces; false (logged) when a
  // step fails, with nothing left loaded. A missing file logs nothing.
  bool LoadValidationModule(const std::string& ValidationModuleFileName);
  bool UnloadValidationModule();

  const std::string& FileName() const { return FValidationModuleFileName; }
  // The name the module reports.
  const std::string& Name() const { return FValidationModuleName; }
  ICalvexControl* Control() const { return FCalvexControl; }
  ICalvexReset* Reset() const { return FCalvexReset; }

 private:
  // Drops the control reference and the library after a failed step and
  // logs Reason (null: the step logged its own line).
  bool Fail(const char* Reason);

  std::string FValidationModuleFileName;
  std::string FValidationModuleName;
  TDynamicLibrary FValidationModuleHandle;
  ICalvexControl* FCalvexControl = nullptr;
  ICalvexReport* FCalvexReport = nullptr;
  ICalvexReset* FCalvexReset = nullptr;
};

}  // namespace velarin
