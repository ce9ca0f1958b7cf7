// A validation run as the validation window and the command line drive it:
// the modules of the requested kinds loaded from a folder, which of them are
// checked, and a run that goes through the checked modules one after the other
// (reset, open the file, start, poll the progress until done or stopped, stop,
// close), collecting every report the modules send, from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "validation/calvex_interfaces.h"
#include "validation/custom_report.h"
#include "validation/validation_module.h"

namespace velarin {

// What the run asks of its host while it polls.
struct TValidationHooks {
  // The run passed its checks and begins: the reports of the last run are gone.
  std::function<void()> Started;
  // "Progress: 37.50%" and the whole percent for the bar.
  std::function<void(const std::string& Text, int Percent)> Progress;
  // Lets the host handle its events (Stop, repaint) between polls.
  std::function<void()> ProcessMessages;
  // New reports were stored since the last call.
  std::function<void()> ReportsArrived;
  // Pause between polls, in milliseconds.
  int PollMilliseconds = 10;
};

class TValidationSession : public ICalvexReport {
 public:
  struct TModuleEntry {
    std::string Path;
    std::unique_ptr<TValidationModule> Module;
    uint32_t Kind = 0;  // from the name the module reports
    bool Checked = false;
  };
  enum class TStartResult { Done, Stopped, NoFile, NoModulesSelected };

  // ModulesFolder ends in the separator; LastUsedModulesMask selects the
  // modules checked at first (-1: all). KindFiles names the module file of
  // each kind; by default the kinds' own files.
  TValidationSession(std::string ModulesFolder, uint32_t ModulesFlags, std::string FileName,
                     int32_t LastUsedModulesMask, std::map<uint32_t, std::string> KindFiles = {});
  ~TValidationSession();
  TValidationSession(const TValidationSession&) = delete;
  TValidationSession& operator=(const TValidationSession&) = delete;

  // Loads the module of each requested kind, in the fixed order of kinds, and
  // checks those the mask names; a module that fails is left out (logged).
  void LoadValidationModules();
  std::vector<TModuleEntry>& Modules() { return FModules; }
  // Checks or unchecks a module; a module whose kind was not requested stays unchecked.
  void SetChecked(size_t Index, bool Checked);
  // "Media Validation - FILE [Name, Name]".
  std::string Caption(const std::string& Base) const;

  TStartResult StartValidation(const TValidationHooks& Hooks);
  // Ends the run at its next poll; the running module is stopped and closed.
  void StopValidation() { FStopping = true; }

  // Modules of the last run whose validation started (0: nothing was checked).
  int ModulesStarted() const { return FModulesStarted; }
  size_t ReportCount() const;
  TCustomReport ReportAt(size_t Index) const;
  std::vector<TCustomReport> Reports() const;
  // The kinds of the checked modules, as kept for the next time.
  int32_t UsedModulesMask() const;

  // ICalvexReport: stores one report under the lock (any thread).
  HRESULT QueryInterface(const TGuid& Iid, void** Object) override;
  uint32_t AddRef() override { return ++FReferences; }
  uint32_t Release() override { return --FReferences; }
  HRESULT Report(int32_t Module, int32_t ReportType, const char16_t* ReportMessage, int32_t StreamID) override;

 private:
  void RunModule(TModuleEntry& Entry, const TValidationHooks& Hooks);

  std::string FValidationModulesFolder;
  uint32_t FModulesFlags;
  std::string FFileName;
  int32_t FLastUsedModulesMask;
  std::map<uint32_t, std::string> FKindFiles;
  std::vector<TModuleEntry> FModules;
  std::atomic<bool> FStopping{false};
  int FModulesStarted = 0;
  mutable std::mutex FReportsCriticalSection;
  std::vector<TCustomReport> FReports;
  std::atomic<uint32_t> FReferences{1};  // the session owns itself; modules add theirs
};

// The warning a stopped run adds as its last report, so that neither its list
// nor a report saved from it passes for a complete check.
constexpr const char* kRunStoppedMessage = "Validation was stopped: the run is incomplete.";

// "Progress: 37.50%".
std::string FormatValidationProgress(double Percent);
// A module's percent as the progress bar's whole value, 0 to 100 whatever
// the module said (0 for NaN).
int ProgressBarValue(double Percent);

}  // namespace velarin
