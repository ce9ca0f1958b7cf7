// A validation module for tests of the host: it follows the module interfaces
// and does what the test configures through FakeCalvexConfigure (which step of
// the load fails, the name it reports, how far its progress goes, how many
// reports it sends and from which thread), and records every call it gets.
// Built with FAKE_CHECK_GROUPS it also has check groups ("nal", "sps", "sei",
// "hrd"), which its settings dialog sets to a configured mask, and it says
// which groups are on in its first report. FAKE_CALVEX_REPORTS in the
// environment ("1123") chooses the types of the reports it sends, for tests
// that run it in another process.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "validation/calvex_interfaces.h"

using namespace velarin;

namespace {

struct TConfig {
  int FailStep = 0;  // 1 GetCalvexControl, 2 GetName, 3 no report set, 4 SetCalvexReport
  std::u16string Name = u"Halvern";
  double FinalProgress = 100;
  int Reports = 3;
  bool LateReport = true;  // one report from CloseFile, after the last poll
  int32_t Kind = 0x200;
#ifdef FAKE_CHECK_GROUPS
  bool CheckGroups = true;
#else
  bool CheckGroups = false;
#endif
  uint32_t SettingsMask = 0x5;  // what the settings dialog leaves on
};

const char16_t* const kGroupNames[] = {u"nal", u"sps", u"sei", u"hrd"};
constexpr uint32_t kAllGroups = 0xF;
std::atomic<uint32_t> gGroups{kAllGroups};

TConfig gConfig;
std::mutex gLock;
std::vector<std::string> gCalls;

void Note(const std::string& Call) {
  std::lock_guard lock(gLock);
  gCalls.push_back(Call);
}

// The report types to send: from the environment when it names them,
// otherwise Reports of them cycling through info, warning and error.
std::vector<int32_t> ReportTypes() {
  std::vector<int32_t> types;
  if (const char* chosen = std::getenv("FAKE_CALVEX_REPORTS")) {
    for (const char* c = chosen; *c != 0; ++c)
      if (*c >= '0' && *c <= '9') types.push_back(*c - '0');
    return types;
  }
  for (int i = 0; i < gConfig.Reports; ++i) types.push_back(1 + i % 3);
  return types;
}

class TFakeControl : public ICalvexControl,
                     public ICalvexReportSet,
                     public ICalvexReset,
                     public ICalvexInitialize,
                     public ICalvexCheckGroups {
 public:
  HRESULT QueryInterface(const TGuid& Iid, void** Object) override {
    if (Iid == IID_ICalvexControl || Iid == IID_IUnknown) {
      *Object = static_cast<ICalvexControl*>(this);
    } else if (Iid == IID_ICalvexReportSet && gConfig.FailStep != 3) {
      *Object = static_cast<ICalvexReportSet*>(this);
    } else if (Iid == IID_ICalvexReset) {
      *Object = static_cast<ICalvexReset*>(this);
    } else if (Iid == IID_ICalvexInitialize) {
      *Object = static_cast<ICalvexInitialize*>(this);
    } else if (Iid == IID_ICalvexCheckGroups && gConfig.CheckGroups) {
      *Object = static_cast<ICalvexCheckGroups*>(this);
    } else {
      *Object = nullptr;
      return E_NOINTERFACE_RESULT;
    }
    ++FReferences;
    return S_OK_RESULT;
  }
  uint32_t AddRef() override { return ++FReferences; }
  uint32_t Release() override {
    const uint32_t left = --FReferences;
    if (left == 0) Note("Released");
    return left;
  }
  HRESULT GetName(const char16_t** Name) override {
    if (gConfig.FailStep == 2) return E_FAIL_RESULT;
    *Name = gConfig.Name.c_str();
    return S_OK_RESULT;
  }
  HRESULT OpenFile(const char16_t*) override {
    Note("OpenFile");
    FProgress = 0;
    return S_OK_RESULT;
  }
  HRESULT CloseFile() override {
    Note("CloseFile");
    if (gConfig.LateReport && FReport != nullptr) FReport->Report(gConfig.Kind, 1, u"late", -1);
    return S_OK_RESULT;
  }
  HRESULT Reserved4() override { return E_FAIL_RESULT; }
  HRESULT Reserved5() override { return E_FAIL_RESULT; }
  HRESULT StartValidation() override {
    Note("StartValidation");
    // The reports come from a thread of the module's own, as a real one's do.
    FWorker = std::thread([this, types = ReportTypes()] {
      if (gConfig.CheckGroups) {
        char text[32];
        std::snprintf(text, sizeof text, "check groups 0x%X", gGroups.load());
        const std::u16string message(text, text + std::strlen(text));
        FReport->Report(gConfig.Kind, 1, message.c_str(), -1);
      }
      for (size_t i = 0; i < types.size(); ++i)
        FReport->Report(gConfig.Kind, types[i], (u"report " + std::u16string(1, u'0' + i % 10)).c_str(),
                        static_cast<int32_t>(i));
    });
    return S_OK_RESULT;
  }
  HRESULT StopValidation() override {
    if (FWorker.joinable()) FWorker.join();
    Note("StopValidation");
    return S_OK_RESULT;
  }
  HRESULT GetProgress(double* Percent) override {
    // Four steps to the final value.
    FProgress = std::min(FProgress + gConfig.FinalProgress / 4, gConfig.FinalProgress);
    *Percent = FProgress;
    return S_OK_RESULT;
  }
  HRESULT ShowSettings(int32_t Parent) override {
    Note("ShowSettings " + std::to_string(Parent));
    if (gConfig.CheckGroups) gGroups = gConfig.SettingsMask;
    return S_OK_RESULT;
  }
  HRESULT GetCheckGroups(uint32_t* Mask) override {
    *Mask = gGroups;
    return S_OK_RESULT;
  }
  HRESULT SetCheckGroups(uint32_t Mask) override {
    Note("SetCheckGroups " + std::to_string(Mask));
    gGroups = Mask & kAllGroups;
    return S_OK_RESULT;
  }
  HRESULT GetCheckGroupName(int32_t Index, const char16_t** Name) override {
    if (Index < 0 || Index >= static_cast<int32_t>(std::size(kGroupNames))) return E_FAIL_RESULT;
    *Name = kGroupNames[Index];
    return S_OK_RESULT;
  }
  HRESULT SetCalvexReport(ICalvexReport* Report) override {
    if (gConfig.FailStep == 4) return E_FAIL_RESULT;
    FReport = Report;
    return S_OK_RESULT;
  }
  HRESULT Reset() override {
    Note("Reset");
    return S_OK_RESULT;
  }
  HRESULT Initialize(int32_t Value) override {
    Note("Initialize " + std::to_string(Value));
    return S_OK_RESULT;
  }

 private:
  std::atomic<uint32_t> FReferences{0};
  ICalvexReport* FReport = nullptr;
  double FProgress = 0;
  std::thread FWorker;
};

TFakeControl gControl;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT GetCalvexControl(ICalvexControl** Control) {
  if (gConfig.FailStep == 1) return E_FAIL_RESULT;
  gControl.AddRef();
  *Control = &gControl;
  return S_OK_RESULT;
}

__attribute__((visibility("default"))) void FakeCalvexConfigure(int FailStep, const char* Name, double FinalProgress,
                                                                int Reports, int32_t Kind) {
  gConfig.FailStep = FailStep;
  gConfig.Name.assign(Name, Name + std::strlen(Name));
  gConfig.FinalProgress = FinalProgress;
  gConfig.Reports = Reports;
  gConfig.Kind = Kind;
  std::lock_guard lock(gLock);
  gCalls.clear();
}

// Whether the module has check groups, and what its settings dialog sets them to.
__attribute__((visibility("default"))) void FakeCalvexConfigureGroups(int CheckGroups, uint32_t SettingsMask) {
  gConfig.CheckGroups = CheckGroups != 0;
  gConfig.SettingsMask = SettingsMask;
  gGroups = kAllGroups;
}

// The calls so far, one per line.
__attribute__((visibility("default"))) const char* FakeCalvexCalls() {
  static std::string text;
  std::lock_guard lock(gLock);
  text.clear();
  for (const std::string& call : gCalls) text += call + "\n";
  return text.c_str();
}
}
