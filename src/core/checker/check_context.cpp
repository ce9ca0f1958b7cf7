#include "checker/check_context.h"

namespace velarin {

void TCheckContext::ReportAt(TCheckGroup Group, TCheckType Type, const char* Clause, const std::string& Text,
                             int64_t Offset, int64_t AtFrame) {
  if (!On(Group)) return;
  Send(true, TCheckMessage{Type, Group, Offset, AtFrame, Clause, Text});
}

void TCheckContext::Summary(const char* Clause, const std::string& Text, int64_t Offset, int64_t AtFrame) {
  Send(false, TCheckMessage{TCheckType::Info, TCheckGroup::Nal, Offset, AtFrame, Clause, Text});
}

void TCheckContext::Send(bool Counted, TCheckMessage Message) {
  const int64_t place = FPlace++;
  if (FHolding)
    FHeld.push_back(THeld{place, Counted, std::move(Message)});
  else
    Deliver(Counted, Message);
}

void TCheckContext::SendHeld(int64_t Before) {
  while (!FHeld.empty() && FHeld.front().Place < Before) {
    const THeld held = std::move(FHeld.front());
    FHeld.pop_front();
    Deliver(held.Counted, held.Message);
  }
}

// The limits count in the order the findings go out.
void TCheckContext::Deliver(bool Counted, const TCheckMessage& Message) {
  if (Counted) {
    if (Message.Type == TCheckType::Error) ++FErrors;
    if (Message.Type == TCheckType::Warning) ++FWarnings;
    int64_t& count = FPerRule[{static_cast<uint32_t>(Message.Group), Message.Clause}];
    if (++count > kMessagesPerRule) return;
  }
  FSink.OnMessage(Message);
}

void TCheckContext::ReportLeftOut() {
  for (const auto& [rule, count] : FPerRule) {
    if (count <= kMessagesPerRule) continue;
    FSink.OnMessage(TCheckMessage{TCheckType::Info, static_cast<TCheckGroup>(rule.first), 0, 0, rule.second,
                                  std::to_string(count - kMessagesPerRule) +
                                      " further findings of this clause in group \"" + CheckGroupName(rule.first) +
                                      "\" are not listed"});
  }
}

}  // namespace velarin
