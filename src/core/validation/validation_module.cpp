#include "validation/validation_module.h"

#include <exception>

#include "io/library_exports.h"
#include "log.h"
#include "validation/utf16_text.h"

namespace velarin {

TValidationModule::TValidationModule(ICalvexReport* Report) : FCalvexReport(Report) {
  if (FCalvexReport != nullptr) FCalvexReport->AddRef();
}

TValidationModule::~TValidationModule() {
  try {
    if (!UnloadValidationModule()) Log("Error in TValidationModule.Destroy - error calling UnloadValidationModule().");
  } catch (...) {
    Log("Error in TValidationModule.Destroy call...");
  }
}

bool TValidationModule::Fail(const char* Reason) {
  if (FCalvexControl != nullptr) FCalvexControl->Release();
  FCalvexControl = nullptr;
  FValidationModuleHandle.Release();
  if (Reason != nullptr) Log(std::string("Error in TValidationModule.LoadValidationModule - ") + Reason);
  return false;
}

bool TValidationModule::LoadValidationModule(const std::string& ValidationModuleFileName) {
  try {
    if (!RegularFileExists(ValidationModuleFileName)) return false;
    FValidationModuleFileName = ValidationModuleFileName;
    TErrorModeScope errorMode;
    if (!FValidationModuleHandle.Load(ValidationModuleFileName))
      return Fail("error loading validation module library.");
    TGetCalvexControl getControl = nullptr;
    const TLibraryExport exports[] = {{"GetCalvexControl", ExportSlot(getControl)}};
    if (!BindLibraryExports(FValidationModuleHandle, exports, "TValidationModule.LoadValidationModule"))
      return Fail(nullptr);
    FCalvexControl = nullptr;
    if (getControl(&FCalvexControl) != S_OK_RESULT || FCalvexControl == nullptr)
      return Fail("error retrieving CalvexControl interface.");
    const char16_t* name = nullptr;
    if (FCalvexControl->GetName(&name) != S_OK_RESULT) return Fail("error retrieving Calvex module name.");
    FValidationModuleName = FromUtf16(name);
    ICalvexReportSet* reportSet = nullptr;
    if (FCalvexControl->QueryInterface(IID_ICalvexReportSet, reinterpret_cast<void**>(&reportSet)) != S_OK_RESULT ||
        reportSet == nullptr)
      return Fail("error retrieving CalvexReportSet interface.");
    FCalvexReset = nullptr;
    if (FCalvexControl->QueryInterface(IID_ICalvexReset, reinterpret_cast<void**>(&FCalvexReset)) != S_OK_RESULT)
      FCalvexReset = nullptr;
    if (reportSet->SetCalvexReport(FCalvexReport) != S_OK_RESULT) {
      reportSet->Release();
      if (FCalvexReset != nullptr) FCalvexReset->Release();
      FCalvexReset = nullptr;
      return Fail("error calling CalvexReportSet.SetCalvexReport.");
    }
    ICalvexInitialize* initialize = nullptr;
    if (FCalvexControl->QueryInterface(IID_ICalvexInitialize, reinterpret_cast<void**>(&initialize)) == S_OK_RESULT &&
        initialize != nullptr) {
      initialize->Initialize(0);
      initialize->Release();
    }
    reportSet->Release();
    return true;
  } catch (...) {
    Log("Error in TValidationModule.LoadValidationModule call...");
    return false;
  }
}

bool TValidationModule::UnloadValidationModule() {
  try {
    FValidationModuleFileName.clear();
    FValidationModuleName.clear();
    if (FCalvexReset != nullptr) FCalvexReset->Release();
    FCalvexReset = nullptr;
    if (FCalvexReport != nullptr) FCalvexReport->Release();
    FCalvexReport = nullptr;
    if (FCalvexControl != nullptr) FCalvexControl->Release();
    FCalvexControl = nullptr;
    FValidationModuleHandle.Release();
    return true;
  } catch (...) {
    Log("Error in TValidationModule.UnloadValidationModule call...");
    return false;
  }
}

}  // namespace velarin
