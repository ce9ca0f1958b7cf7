// Runs the conformance checker over a file and keeps its findings, for the
// checker's tests.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "checker/check_message.h"
#include "checker/stream_checker.h"

namespace velarin::test {

struct TCollectedFindings : TCheckSink {
  std::vector<TCheckMessage> Messages;
  void OnMessage(const TCheckMessage& Message) override { Messages.push_back(Message); }

  std::vector<TCheckMessage> OfType(TCheckType Type) const {
    std::vector<TCheckMessage> found;
    for (const TCheckMessage& m : Messages)
      if (m.Type == Type) found.push_back(m);
    return found;
  }
  // One line per finding, for failure output.
  std::string Text(TCheckType Type) const {
    std::string text;
    for (const TCheckMessage& m : OfType(Type)) text += FormatCheckMessage(m) + "\n";
    return text;
  }
  // The same without the one warning of x264's CABAC streams: its flush leaves
  // a 1 among the alignment bits after some slices' rbsp_stop_one_bit.
  std::string TextButX264Flush(TCheckType Type) const {
    std::string text;
    for (const TCheckMessage& m : OfType(Type))
      if (!(m.Group == TCheckGroup::SliceData && m.Clause == "7.4.2.11")) text += FormatCheckMessage(m) + "\n";
    return text;
  }
};

// Workers below 0: the checker's own choice of threads for the slices' data.
inline TCollectedFindings CheckFile(const std::string& File, uint32_t Groups = kAllCheckGroups, int Workers = -1) {
  TCollectedFindings findings;
  TStreamChecker checker(File, Groups, findings);
  if (Workers >= 0) checker.SetSliceDataWorkers(Workers);
  std::atomic<bool> stop{false};
  checker.Run(stop);
  return findings;
}

}  // namespace velarin::test
