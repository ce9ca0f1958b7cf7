#include "validation/validation_session.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "log.h"
#include "report/module_kinds.h"
#include "validation/utf16_text.h"

namespace velarin {
namespace {

// The order in which the kinds' modules are loaded.
constexpr uint32_t kLoadOrder[] = {1,    2,    8,    16,   32,     4,       256,     512,     0x400000,
                                   1024, 2048, 4096, 8192, 0x4000, 0x10000, 0x80000, 0x40000, 0x40000000};

// A progress within this of 100 % is complete.
constexpr double kDoneWithin = 0.01;

}  // namespace

int ProgressBarValue(double Percent) {
  // The module's number is not trusted: NaN or a value past the ends would
  // not convert to an int at all.
  return std::isnan(Percent) ? 0 : static_cast<int>(std::clamp(Percent, 0.0, 100.0));
}

std::string FormatValidationProgress(double Percent) {
  char text[48];
  std::snprintf(text, sizeof text, "Progress: %.2f%%", Percent);
  return text;
}

TValidationSession::TValidationSession(std::string ModulesFolder, uint32_t ModulesFlags, std::string FileName,
                                       int32_t LastUsedModulesMask, std::map<uint32_t, std::string> KindFiles)
    : FValidationModulesFolder(std::move(ModulesFolder)),
      FModulesFlags(ModulesFlags),
      FFileName(std::move(FileName)),
      FLastUsedModulesMask(LastUsedModulesMask),
      FKindFiles(std::move(KindFiles)) {}

TValidationSession::~TValidationSession() {
  // Modules go before the reports they may still point at.
  FModules.clear();
}

void TValidationSession::LoadValidationModules() {
  try {
    for (const uint32_t kind : kLoadOrder) {
      const uint32_t flag = kind & FModulesFlags;
      if (flag == 0) continue;
      const auto named = FKindFiles.find(flag);
      const std::string file = named != FKindFiles.end() ? named->second : ModuleKindFileName(flag);
      if (file.empty()) continue;
      TModuleEntry entry;
      entry.Path = FValidationModulesFolder + file;
      entry.Module = std::make_unique<TValidationModule>(this);
      if (!entry.Module->LoadValidationModule(entry.Path)) continue;
      entry.Kind = ModuleKindFromName(entry.Module->Name());
      entry.Checked = entry.Kind != 0 && (static_cast<uint32_t>(FLastUsedModulesMask) & entry.Kind) != 0 &&
                      (FModulesFlags & entry.Kind) != 0;
      FModules.push_back(std::move(entry));
    }
  } catch (...) {
    Log("Error in TMediaValidationForm.LoadValidationModules call...");
  }
}

void TValidationSession::SetChecked(size_t Index, bool Checked) {
  if (Index >= FModules.size()) return;
  TModuleEntry& entry = FModules[Index];
  entry.Checked = Checked && entry.Kind != 0 && (FModulesFlags & entry.Kind) != 0;
}

std::string TValidationSession::Caption(const std::string& Base) const {
  std::string names;
  for (const TModuleEntry& entry : FModules) names += (names.empty() ? "" : ", ") + entry.Module->Name();
  return Base + " - " + FFileName + " [" + names + "]";
}

TValidationSession::TStartResult TValidationSession::StartValidation(const TValidationHooks& Hooks) {
  struct stat info {};
  if (::stat(FFileName.c_str(), &info) != 0) return TStartResult::NoFile;
  bool any = false;
  for (const TModuleEntry& entry : FModules) any = any || entry.Checked;
  if (!any) return TStartResult::NoModulesSelected;
  FStopping = false;
  FModulesStarted = 0;
  {
    std::lock_guard lock(FReportsCriticalSection);
    FReports.clear();
  }
  if (Hooks.Started) Hooks.Started();
  uint32_t lastKind = 0;
  for (TModuleEntry& entry : FModules) {
    if (FStopping) break;
    if (!entry.Checked || (FModulesFlags & entry.Kind) == 0) continue;
    lastKind = entry.Kind;
    RunModule(entry, Hooks);
  }
  if (FStopping) {
    std::lock_guard lock(FReportsCriticalSection);
    FReports.push_back({static_cast<int32_t>(lastKind), kReportWarning, kRunStoppedMessage, -1});
  }
  if (Hooks.ReportsArrived) Hooks.ReportsArrived();
  if (FStopping) return TStartResult::Stopped;
  if (Hooks.Progress) Hooks.Progress(FormatValidationProgress(100) + " ...Done.", 100);
  return TStartResult::Done;
}

void TValidationSession::RunModule(TModuleEntry& Entry, const TValidationHooks& Hooks) {
  ICalvexControl* control = Entry.Module->Control();
  if (control == nullptr) return;
  if (Entry.Module->Reset() != nullptr) Entry.Module->Reset()->Reset();
  const std::u16string file = ToUtf16(FFileName);
  if (control->OpenFile(file.c_str()) < 0) return;
  if (control->StartValidation() < 0) {
    Log("Error in TMediaValidationForm.btnStartValidationClick - cannot start file validation.");
    return;
  }
  ++FModulesStarted;
  for (;;) {
    double percent = 0;
    control->GetProgress(&percent);
    if (Hooks.Progress) Hooks.Progress(FormatValidationProgress(percent), ProgressBarValue(percent));
    if (Hooks.ReportsArrived) Hooks.ReportsArrived();
    if (percent >= 100 - kDoneWithin) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(Hooks.PollMilliseconds));
    if (Hooks.ProcessMessages) Hooks.ProcessMessages();
    if (FStopping) break;
  }
  if (control->StopValidation() < 0)
    Log("Error in TMediaValidationForm.btnStartValidationClick - cannot stop file validation.");
  if (control->CloseFile() < 0) Log("Error in TMediaValidationForm.btnStartValidationClick - cannot unload file.");
  if (Hooks.ReportsArrived) Hooks.ReportsArrived();
}

size_t TValidationSession::ReportCount() const {
  std::lock_guard lock(FReportsCriticalSection);
  return FReports.size();
}

TCustomReport TValidationSession::ReportAt(size_t Index) const {
  std::lock_guard lock(FReportsCriticalSection);
  return Index < FReports.size() ? FReports[Index] : TCustomReport{};
}

std::vector<TCustomReport> TValidationSession::Reports() const {
  std::lock_guard lock(FReportsCriticalSection);
  return FReports;
}

int32_t TValidationSession::UsedModulesMask() const {
  uint32_t mask = 0;
  for (const TModuleEntry& entry : FModules)
    if (entry.Checked) mask += entry.Kind;
  return static_cast<int32_t>(mask);
}

HRESULT TValidationSession::QueryInterface(const TGuid& Iid, void** Object) {
  if (Object == nullptr) return E_FAIL_RESULT;
  if (Iid == IID_IUnknown || Iid == IID_ICalvexReport) {
    *Object = static_cast<ICalvexReport*>(this);
    AddRef();
    return S_OK_RESULT;
  }
  *Object = nullptr;
  return E_NOINTERFACE_RESULT;
}

HRESULT TValidationSession::Report(int32_t Module, int32_t ReportType, const char16_t* ReportMessage,
                                   int32_t StreamID) {
  try {
    TCustomReport report{Module, ReportType, FromUtf16(ReportMessage), StreamID};
    std::lock_guard lock(FReportsCriticalSection);
    FReports.push_back(std::move(report));
    return S_OK_RESULT;
  } catch (...) {
    Log("Error in TMediaValidationForm.Report call...");
    return E_FAIL_RESULT;
  }
}

}  // namespace velarin
