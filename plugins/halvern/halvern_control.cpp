/*
 * A check module behind several host interfaces. OpenFile checks that the file can be read,
 * StartValidation runs a TStreamChecker on a worker thread, and findings pass through OnMessage to
 * Send, which forwards them to the report the host registered. Join stops and waits for the
 * worker, and every call that starts, stops, closes or resets goes through it first. FReportLock
 * guards FReport, since Send runs on the worker while the host may replace the report.
 */
#include "halvern_control.h"

#include <dlfcn.h>

#include <array>

#include "halvern_settings.h"
#include "io/read_only_file.h"
#include "validation/utf16_text.h"

namespace velarin {
namespace {

const char16_t kName[] = u"Halvern";

const std::array<std::u16string, kCheckGroupCount>& GroupNames() {
  // Converted once, on first use, so the pointers GetCheckGroupName hands out stay valid for the
  // life of the process.
  static const std::array<std::u16string, kCheckGroupCount> names = [] {
    std::array<std::u16string, kCheckGroupCount> all;
    for (uint32_t i = 0; i < kCheckGroupCount; ++i) all[i] = ToUtf16(CheckGroupName(i));
    return all;
  }();
  return names;
}

// The module's findings concern the one video stream of the file.
constexpr int32_t kStreamID = 0;

// The folder this module was loaded from, where the decoder library lies too.
std::string ModuleFolder() {
  Dl_info info{};
  // dladdr on a function of this module gives the path of the shared object; failure yields an
  // empty folder.
  if (::dladdr(reinterpret_cast<const void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  // Keeps the trailing slash, e.g. "/a/b/m.so" gives "/a/b/", so a file name can be appended
  // directly; a bare name gives "./".
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

THalvernControl::~THalvernControl() {
  // The worker is joined before the report is released, so no Send runs afterwards.
  Join();
  std::lock_guard lock(FReportLock);
  if (FReport != nullptr) FReport->Release();
}

HRESULT THalvernControl::QueryInterface(const TGuid& Iid, void** Object) {
  if (Object == nullptr) return E_FAIL_RESULT;
  if (Iid == IID_ICalvexControl || Iid == IID_IUnknown)
    *Object = static_cast<ICalvexControl*>(this);
  else if (Iid == IID_ICalvexReportSet)
    *Object = static_cast<ICalvexReportSet*>(this);
  else if (Iid == IID_ICalvexReset)
    *Object = static_cast<ICalvexReset*>(this);
  else if (Iid == IID_ICalvexCheckGroups)
    *Object = static_cast<ICalvexCheckGroups*>(this);
  else {
    *Object = nullptr;
    return E_NOINTERFACE_RESULT;
  }
  AddRef();
  return S_OK_RESULT;
}

uint32_t THalvernControl::Release() {
  const uint32_t left = --FReferences;
  // The last release deletes the object, so nothing of it may be touched after that.
  if (left == 0) delete this;
  return left;
}

HRESULT THalvernControl::GetName(const char16_t** Name) {
  if (Name == nullptr) return E_FAIL_RESULT;
  *Name = kName;
  return S_OK_RESULT;
}

HRESULT THalvernControl::OpenFile(const char16_t* FileName) {
  // Refused while a validation runs; Join then only collects a worker that has already finished.
  if (FileName == nullptr || FRunning) return E_FAIL_RESULT;
  Join();
  const std::string name = FromUtf16(FileName);
  const std::string unreadable = DescribeUnreadable(name);
  if (!unreadable.empty()) {
    // The host skips a module whose file does not open; say why first.
    Send(TCheckType::Error, "The file cannot be checked: " + unreadable);
    return E_FAIL_RESULT;
  }
  FFileName = name;
  return S_OK_RESULT;
}

HRESULT THalvernControl::CloseFile() {
  Join();
  FFileName.clear();
  FChecker.reset();
  return S_OK_RESULT;
}

HRESULT THalvernControl::StartValidation() {
  if (FFileName.empty()) return E_FAIL_RESULT;
  Join();
  FStop = false;
  FChecker =
      std::make_unique<TStreamChecker>(FFileName, FGroups.load(), static_cast<TCheckSink&>(*this), ModuleFolder());
  // Set before the thread starts, so GetProgress and OpenFile see the run at once; the worker
  // clears it when Run returns.
  FRunning = true;
  FThread = std::thread([this] {
    // False from Run means the check could not be done at all, and the reason is reported as an
    // Error finding.
    if (!FChecker->Run(FStop)) Send(TCheckType::Error, "The file cannot be checked: " + FChecker->Failure());
    FRunning = false;
  });
  return S_OK_RESULT;
}

HRESULT THalvernControl::StopValidation() {
  Join();
  return S_OK_RESULT;
}

HRESULT THalvernControl::GetProgress(double* Percent) {
  if (Percent == nullptr) return E_FAIL_RESULT;
  // The checker reaches 100 only when its last finding has been sent.
  *Percent = FChecker ? FChecker->Progress() : 0;
  // Example: a checker at 100 whose thread has not yet cleared FRunning shows 99.99.
  if (*Percent >= 100 && FRunning) *Percent = 99.99;
  return S_OK_RESULT;
}

HRESULT THalvernControl::ShowSettings(int32_t) {
  uint32_t groups = FGroups.load();
  // The dialog edits a copy; the mask changes only when it reports success.
  if (!ShowHalvernSettings(groups)) return E_FAIL_RESULT;
  FGroups = groups;
  return S_OK_RESULT;
}

HRESULT THalvernControl::SetCalvexReport(ICalvexReport* Report) {
  std::lock_guard lock(FReportLock);
  // AddRef comes before Release, so setting the same report again never drops its count to zero in
  // between.
  if (Report != nullptr) Report->AddRef();
  if (FReport != nullptr) FReport->Release();
  FReport = Report;
  return S_OK_RESULT;
}

HRESULT THalvernControl::Reset() {
  Join();
  FChecker.reset();
  return S_OK_RESULT;
}

HRESULT THalvernControl::GetCheckGroups(uint32_t* Mask) {
  if (Mask == nullptr) return E_FAIL_RESULT;
  *Mask = FGroups.load();
  return S_OK_RESULT;
}

HRESULT THalvernControl::SetCheckGroups(uint32_t Mask) {
  // Bits of groups this module does not have are dropped.
  FGroups = Mask & kAllCheckGroups;
  return S_OK_RESULT;
}

HRESULT THalvernControl::GetCheckGroupName(int32_t Index, const char16_t** Name) {
  if (Name == nullptr || Index < 0 || static_cast<uint32_t>(Index) >= kCheckGroupCount) return E_FAIL_RESULT;
  *Name = GroupNames()[static_cast<size_t>(Index)].c_str();
  return S_OK_RESULT;
}

void THalvernControl::OnMessage(const TCheckMessage& Message) { Send(Message.Type, FormatCheckMessage(Message)); }

void THalvernControl::Send(TCheckType Type, const std::string& Text) {
  const std::u16string text = ToUtf16(Text);
  std::lock_guard lock(FReportLock);
  // Findings sent while no report is set are dropped.
  if (FReport != nullptr) FReport->Report(kHalvernKind, static_cast<int32_t>(Type), text.c_str(), kStreamID);
}

void THalvernControl::Join() {
  // Leaves FRunning false after any Join, whether or not a worker ran.
  FStop = true;
  if (FThread.joinable()) FThread.join();
  FRunning = false;
}

}  // namespace velarin
