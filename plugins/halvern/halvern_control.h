// The control object of Halvern.zebl: opens a file, runs the conformance
// checker over it on a thread of its own, reports progress, stops on request
// and sends every finding to the host's report sink. It answers the report-set,
// reset and check-group interfaces; its lifetime follows its references.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "checker/check_message.h"
#include "checker/stream_checker.h"
#include "validation/calvex_interfaces.h"

namespace velarin {

constexpr int32_t kHalvernKind = 0x200;
// Every group but the slow decode check is on until the host changes the mask.
constexpr uint32_t kHalvernDefaultGroups = kAllCheckGroups & ~CheckGroupBit(TCheckGroup::Decode);

class THalvernControl : public ICalvexControl,
                        public ICalvexReportSet,
                        public ICalvexReset,
                        public ICalvexCheckGroups,
                        private TCheckSink {
 public:
  THalvernControl() = default;
  ~THalvernControl();

  HRESULT QueryInterface(const TGuid& Iid, void** Object) override;
  uint32_t AddRef() override { return ++FReferences; }
  uint32_t Release() override;

  HRESULT GetName(const char16_t** Name) override;
  HRESULT OpenFile(const char16_t* FileName) override;
  HRESULT CloseFile() override;
  HRESULT Reserved4() override { return E_FAIL_RESULT; }
  HRESULT Reserved5() override { return E_FAIL_RESULT; }
  HRESULT StartValidation() override;
  HRESULT StopValidation() override;
  HRESULT GetProgress(double* Percent) override;
  HRESULT ShowSettings(int32_t Parent) override;

  HRESULT SetCalvexReport(ICalvexReport* Report) override;
  HRESULT Reset() override;

  HRESULT GetCheckGroups(uint32_t* Mask) override;
  HRESULT SetCheckGroups(uint32_t Mask) override;
  HRESULT GetCheckGroupName(int32_t Index, const char16_t** Name) override;

 private:
  void OnMessage(const TCheckMessage& Message) override;
  void Send(TCheckType Type, const std::string& Text);
  // Ends a running check and waits for its thread.
  void Join();

  std::atomic<uint32_t> FReferences{0};
  std::mutex FReportLock;  // FReport is set from the host's thread, used from the checker's
  ICalvexReport* FReport = nullptr;
  std::string FFileName;
  std::atomic<uint32_t> FGroups{kHalvernDefaultGroups};
  std::unique_ptr<TStreamChecker> FChecker;
  std::thread FThread;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FRunning{false};
};

}  // namespace velarin
